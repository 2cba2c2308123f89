// The examples of the README, the user guide and the manual pages, taken from the documents
// themselves and run as written: each block of commands in a folder of its own, on a fresh
// profile, line after line, as a newcomer would type them right after README line 3.
#include "settings/Cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>

namespace {

// Both paths come in as string literals defined by the build, so the tests do not depend on the
// folder they are started in.
const QString kSourceDir = QStringLiteral(ZARVOK_SOURCE_DIR);
const QString kBinDir = QStringLiteral(ZARVOK_BIN_DIR);

// One block of commands, run in order on one fresh profile. Files are lists the commands read,
// taken from the same document's own examples of them.
struct CExampleBlock {
    // The short name of the document, such as README.md or zarvok-print.1. Promises and command
    // counts are matched against this exact text.
    QString strDoc;
    QStringList lines;
    // Contents by file name; RunBlock writes them into the folder before the first command.
    std::map<QString, QByteArray> files;
};

// A failing block is named by its document and first line.
void PrintTo(const CExampleBlock& block, std::ostream* pOut) {
    *pOut << block.strDoc.toStdString() << ": " << block.lines.value(0).toStdString();
}

// A file that cannot be opened gives an empty text. The readers below then find no blocks, and the
// minimum counts in EachDocumentHasItsExamplesFound fail.
QString ReadSource(const QString& strPath) {
    QFile file(kSourceDir + "/" + strPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Accepts the tool by its bare name or by its path in the build tree. The blank or end of line
// after the name keeps longer names from matching.
bool IsToolCommand(const QString& strLine) {
    static const QRegularExpression re("^(build/src/tools/)?zarvok-(print|profile)( |$)");
    return re.match(strLine).hasMatch();
}

// The README's indented blocks that call the batch tools.
std::vector<CExampleBlock> ReadmeExamples() {
    std::vector<CExampleBlock> blocks;
    QStringList block;
    // Ends the block collected so far. It is kept whole if at least one line calls a tool, so
    // other commands between the calls are run as well; other indented text is dropped.
    auto flush = [&] {
        bool bTools = false;
        for (const QString& strLine : block)
            bTools = bTools || strLine.startsWith("build/src/tools/zarvok-");
        if (bTools)
            blocks.push_back({"README.md", block, {}});
        block.clear();
    };
    for (const QString& strLine : ReadSource("README.md").split('\n')) {
        // A blank line ends a block just as unindented text does, so commands separated by one run
        // in different folders and share no profile.
        if (strLine.startsWith("    ") && !strLine.trimmed().isEmpty())
            block << strLine.trimmed();
        else
            flush();
    }
    // Without this, a block that reaches the end of the document would be lost.
    flush();
    return blocks;
}

// The ampersand has to come last: &amp;lt; stands for the text &lt; and would turn into < if &amp;
// were replaced first.
QString UnescapeHtml(QString str) {
    return str.replace("&lt;", "<")
        .replace("&gt;", ">")
        .replace("&quot;", "\"")
        .replace("&amp;", "&");
}

// The guide's <pre> blocks of commands, and each command shown inline in <code>. A list a
// command reads is the guide's own CSV example.
std::vector<CExampleBlock> GuideExamples() {
    const QString strHtml = ReadSource("src/app/help/zarvok.html");
    std::vector<CExampleBlock> blocks;
    QByteArray csv;
    // The shortest match ends a block at its own closing tag, and the option lets it run over line
    // breaks.
    static const QRegularExpression rePre("<pre>(.*?)</pre>",
                                          QRegularExpression::DotMatchesEverythingOption);
    for (const auto& match : rePre.globalMatch(strHtml)) {
        const QStringList lines = UnescapeHtml(match.captured(1)).split('\n');
        // The first line tells what a block is: the header of the list, or a command. Blocks
        // starting otherwise, such as the profile that ProfileExamplesDrawTheirSheets reads, are
        // passed over.
        if (lines.front().startsWith("氏名1,"))
            csv = (lines.join('\n') + '\n').toUtf8();
        else if (IsToolCommand(lines.front()))
            blocks.push_back({"zarvok.html", lines, {}});
    }
    static const QRegularExpression reCode("<code>(zarvok-(?:print|profile)[^<]*)</code>");
    for (const auto& match : reCode.globalMatch(strHtml))
        blocks.push_back({"zarvok.html", {UnescapeHtml(match.captured(1))}, {}});
    static const QRegularExpression reCsv("(\\S+\\.csv)");
    // The files are filled in only after the whole guide has been read, so the list may stand
    // below the command that uses it. Whatever name the command gives, as in --merge 名簿.csv, gets
    // the same contents.
    for (CExampleBlock& block : blocks) {
        for (const auto& match : reCsv.globalMatch(block.lines.join('\n')))
            block.files[match.captured(1)] = csv;
    }
    return blocks;
}

// Undoes the three escapes handled here: the plain hyphen and the two spellings of a backslash.
QString UnescapeRoff(QString str) {
    return str.replace("\\-", "-").replace("\\(rs", "\\").replace("\\e", "\\");
}

// The .RS blocks of a manual page's EXAMPLES: the .B lines of one are its commands; one of
// plain lines is the file that the .I line before it names.
std::vector<CExampleBlock> ManExamples(const QString& strPage) {
    const QStringList lines = ReadSource("packaging/man/" + strPage + ".in").split('\n');
    std::vector<CExampleBlock> blocks;
    std::map<QString, QByteArray> files;
    bool bInExamples = false;
    QString strNamed;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& strLine = lines[i];
        // Any section heading other than EXAMPLES switches the collecting off again.
        if (strLine.startsWith(".SH")) {
            bInExamples = strLine == ".SH EXAMPLES";
            continue;
        }
        if (!bInExamples)
            continue;
        // Takes the second word of the line, so ".IR people.csv :" names people.csv. The name
        // stays until another such line replaces it.
        if (strLine.startsWith(".I ") || strLine.startsWith(".IR "))
            strNamed = strLine.section(' ', 1, 1);
        if (strLine != ".RS")
            continue;
        QStringList commands;
        QStringList text;
        // Advances the outer index, which is left on the closing .RE, so the lines of a block are
        // not looked at twice.
        for (++i; i < lines.size() && lines[i] != ".RE"; ++i) {
            if (lines[i].startsWith(".B "))
                commands << UnescapeRoff(lines[i].mid(3));
            else if (!lines[i].startsWith("."))
                text << UnescapeRoff(lines[i]);
        }
        // Commands take precedence: once a block has a .B line, its plain lines are not taken as a
        // file.
        if (!commands.isEmpty())
            blocks.push_back({strPage, commands, {}});
        else if (!text.isEmpty() && !strNamed.isEmpty())
            files[UnescapeRoff(strNamed)] = (text.join('\n') + '\n').toUtf8();
    }
    // Every block of the page gets all the files of the page, wherever they are shown.
    for (CExampleBlock& block : blocks)
        block.files = files;
    return blocks;
}

// The order here sets the index in the names of the parameterized tests, so a block added to the
// README renumbers the tests of the documents after it.
std::vector<CExampleBlock> AllExamples() {
    std::vector<CExampleBlock> blocks = ReadmeExamples();
    for (auto& more : {GuideExamples(), ManExamples("zarvok-print.1"),
                       ManExamples("zarvok-profile.1"), ManExamples("zarvok.1")})
        blocks.insert(blocks.end(), more.begin(), more.end());
    return blocks;
}

// A command's words as the shell splits them: blanks, quotes, and a comment after " #".
QStringList ShellWords(const QString& strLine) {
    QStringList words;
    QString strWord;
    bool bInWord = false;
    // Null outside quotes, otherwise the quote character that has to close them. The other kind is
    // then an ordinary character.
    QChar quote;
    for (const QChar c : strLine) {
        // Blanks and # lose their meaning within quotes. Backslashes and variables are not
        // interpreted anywhere, so words checked by these tests must not rely on them.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                strWord += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            // The opening quote alone already starts a word, so "" gives an empty word instead of
            // none.
            bInWord = true;
        } else if (c == ' ' || c == '\t') {
            if (bInWord)
                words << strWord;
            strWord.clear();
            // A # begins a comment only where a word could begin; out#1.png stays whole.
            bInWord = false;
        } else if (c == '#' && !bInWord) {
            break;
        } else {
            strWord += c;
            bInWord = true;
        }
    }
    if (bInWord)
        words << strWord;
    return words;
}

// Needs pdfinfo on the path. Without a page line in its output the result is -1, which fails both
// the exact and the at-least-one comparison in ExpectPrinted.
int PdfPages(const QString& strPdf) {
    QProcess process;
    process.start("pdfinfo", {strPdf});
    process.waitForFinished(60000);
    const auto match = QRegularExpression("Pages:\\s+(\\d+)")
                           .match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The dash sends the text to standard output. If pdftotext yields nothing the result is empty, so
// texts that must be found are reported as missing.
QString PdfText(const QString& strPdf) {
    QProcess process;
    process.start("pdftotext", {strPdf, "-"});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A folder with a fresh profile, where build/src/tools is the tools of this build, as in the
// source tree after README line 3.
class CExampleFolder {
public:
    CExampleFolder() {
        // The parent folder has to exist before the link can be made in it. The link lets the
        // README's relative build/src/tools paths work from this folder.
        QDir(m_dir.path()).mkpath("build/src");
        QFile::link(kBinDir, m_dir.path() + "/build/src/tools");
        QDir(m_dir.path()).mkpath("home");
    }
    QString Path(const QString& strName) const { return m_dir.path() + "/" + strName; }
    // Serves as XDG_CONFIG_HOME for the commands. The constructor does not create it, so the first
    // write of a block starts from nothing, as for a new user.
    QString Config() const { return Path("config"); }

    struct CResult {
        // A value that no normal exit gives, so it cannot be mistaken for success.
        int nExit = -1;
        QByteArray out;
        QByteArray err;
    };
    // Runs one line through the real shell, so quotes and trailing comments mean what they mean to
    // a reader who types them. State passes from one call to the next only through the files in
    // the folder.
    CResult Run(const QString& strLine) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both variables point into the folder, which keeps the examples away from the settings of
        // the person running the tests.
        env.insert("XDG_CONFIG_HOME", Config());
        env.insert("HOME", Path("home"));
        // The tools of this build come first, so a bare zarvok-print does not start an installed
        // one.
        env.insert("PATH", kBinDir + ":" + env.value("PATH"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_dir.path());
        process.start("/bin/sh", {"-c", strLine});
        if (!process.waitForFinished(300000))
            process.kill();
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }
    // The value the tool reads, or strDefault.
    QString Get(const QString& strSection, const QString& strKey, const QString& strDefault) const {
        // Asks the tool itself instead of reading the file. The names are put in single quotes for
        // the shell, so they must not contain one.
        QByteArray out =
            Run(QString("zarvok-profile get '%1' '%2' '%3'").arg(strSection, strKey, strDefault))
                .out;
        // Takes off the one newline that ends the output; anything else belongs to the value.
        if (out.endsWith('\n'))
            out.chop(1);
        return QString::fromUtf8(out);
    }

private:
    QTemporaryDir m_dir;
};

// What zarvok-print was asked for: the output and the pages.
struct CPrintCall {
    // Stays false for help, version and any call without exactly one output name. ExpectPrinted
    // then checks nothing.
    bool bRenders = false;
    QString strOutput;
    // Matters for several images, whose file names carry the page number.
    int nFirst = 1;
    int nPages = -1; // -1 when a merge list decides
};

// Works out from the words of the command, and where they are silent from the profile, what should
// have been written. It is called after the command has run, with the profile as that left it.
CPrintCall ReadPrintCall(const QStringList& words, const CExampleFolder& folder) {
    CPrintCall call;
    bool bMerge = false;
    bool bPages = false;
    QStringList positional;
    // Options followed by a value. One missing here would have its separate value counted as a
    // second output name, and the command would go unchecked.
    static const QStringList kTakesValue = {"--profile", "--pages",  "--paper",
                                            "--dpi",     "--offset", "--merge"};
    for (qsizetype i = 1; i < words.size(); ++i) {
        QString strName = words[i].section('=', 0, 0);
        QString strValue = words[i].section('=', 1);
        if (words[i] == "--help" || words[i] == "-h" || words[i] == "--version")
            return call;
        if (!kTakesValue.contains(strName)) {
            // A single dash passes as a name here, since it stands for standard output; other
            // options without a value are skipped.
            if (!words[i].startsWith("--"))
                positional << words[i];
            continue;
        }
        // Both spellings are understood: --pages=2-3 has its value already, while --pages 2-3
        // takes the next word and moves past it.
        if (!words[i].contains('='))
            strValue = i + 1 < words.size() ? words[++i] : QString();
        if (strName == "--merge")
            bMerge = true;
        if (strName == "--pages") {
            bPages = true;
            // For 2-3 this gives first page 2 and two pages; for a plain 5, first page 5 and one
            // page.
            call.nFirst = strValue.section('-', 0, 0).toInt();
            const int nLast =
                strValue.contains('-') ? strValue.section('-', 1).toInt() : call.nFirst;
            call.nPages = nLast - call.nFirst + 1;
        }
    }
    call.bRenders = positional.size() == 1;
    call.strOutput = positional.value(0);
    // Without --pages the count comes from MaxPage of the current title. A missing or non-numeric
    // value counts as one page. With --merge alone it stays at -1, since the length of the list
    // decides.
    if (!bPages && !bMerge) {
        const QString strTitle = folder.Get("Option", "CurTitle", "Default");
        call.nPages = std::max(1, folder.Get(strTitle, "MaxPage", "1").toInt());
    }
    return call;
}

// Checks what a zarvok-print command wrote against what it was asked for.
void ExpectPrinted(const CPrintCall& call, const CExampleFolder& folder, const QByteArray& out,
                   const QString& strWhere) {
    if (!call.bRenders)
        return;
    const QString strSuffix = QFileInfo(call.strOutput).suffix();
    // The trace has one JSON object per line, and a page shows as an object whose op is "page". It
    // comes from standard output for a dash, otherwise from the file.
    if (call.strOutput == "-" || strSuffix == "jsonl") {
        QByteArray trace = out;
        if (call.strOutput != "-") {
            QFile file(folder.Path(call.strOutput));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << strWhere.toStdString();
            trace = file.readAll();
        }
        int nPages = 0;
        for (const QByteArray& line : trace.trimmed().split('\n')) {
            const QJsonObject obj = QJsonDocument::fromJson(line).object();
            // A line that is not a JSON object parses to an empty one and fails here.
            ASSERT_FALSE(obj.isEmpty()) << strWhere.toStdString() << ": " << line.toStdString();
            nPages += obj["op"].toString() == "page";
        }
        if (call.nPages > 0) {
            EXPECT_EQ(nPages, call.nPages) << strWhere.toStdString();
        }
        return;
    }
    if (strSuffix == "pdf") {
        const int nPages = PdfPages(folder.Path(call.strOutput));
        // When the list decides, one page or more is all that can be asked for.
        if (call.nPages > 0) {
            EXPECT_EQ(nPages, call.nPages) << strWhere.toStdString();
        } else {
            EXPECT_GE(nPages, 1) << strWhere.toStdString();
        }
        return;
    }
    // A new output format needs a branch of its own above; until then an example using it fails
    // here.
    ASSERT_TRUE(strSuffix == "png" || strSuffix == "svg") << strWhere.toStdString();
    // The names of the images depend on the count, so an example that merges into images has to
    // give --pages.
    ASSERT_GT(call.nPages, 0) << strWhere.toStdString();
    QStringList names;
    // A single page keeps the name as typed. Pages 2 to 3 of out.png become out-2.png and
    // out-3.png, and out.png itself must not appear.
    if (call.nPages == 1) {
        names << call.strOutput;
    } else {
        const QFileInfo info(call.strOutput);
        for (int n = call.nFirst; n < call.nFirst + call.nPages; ++n)
            names << QString("%1-%2.%3").arg(info.completeBaseName()).arg(n).arg(strSuffix);
        EXPECT_FALSE(QFile::exists(folder.Path(call.strOutput))) << strWhere.toStdString();
    }
    for (const QString& strName : names) {
        const QString strPath = folder.Path(strName);
        if (strSuffix == "png") {
            // Loading the picture shows that it can be decoded, not merely that a file exists.
            EXPECT_FALSE(QImage(strPath).isNull())
                << strWhere.toStdString() << ": " << strName.toStdString();
        } else {
            QFile file(strPath);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.readAll().contains("<svg"))
                << strWhere.toStdString() << ": " << strName.toStdString();
        }
    }
}

// What some examples promise beyond their exit status and files, keyed by the command as the
// document writes it; each must still be in its document.
struct CPromise {
    const char* pszDoc;
    // Compared with the whole line, including a trailing comment and the blanks before it, so it
    // must be copied exactly from the document.
    const char* pszCommand;
    const char* pszPdf;
    QStringList has;
    // Shows where the output ends: No.500 alone would not reveal a card too many, No.501 does.
    QStringList hasNot;
};

const std::vector<CPromise>& Promises() {
    static const std::vector<CPromise> kPromises = {
        // 2 x 5 cards on 50 pages: numbers 1 to 500.
        {"zarvok.html",
         "zarvok-print numbered.pdf",
         "numbered.pdf",
         {"No.1", "No.500"},
         {"No.501"}},
        {"README.md",
         "build/src/tools/zarvok-print --merge people.csv cards.pdf   # one card "
         "per person of a list",
         "cards.pdf",
         {"山田", "鈴木"},
         {}},
        {"zarvok-print.1",
         "zarvok-print --merge people.csv cards.pdf",
         "cards.pdf",
         {"山田", "佐藤", "鈴木"},
         {}},
        {"zarvok.html",
         "zarvok-print --merge 名簿.csv cards.pdf",
         "cards.pdf",
         {"山田", "鈴木", "佐藤"},
         {}},
    };
    return kPromises;
}

// The lines share one folder, so later commands see the profile and files of earlier ones. The
// first command that fails ends the block, because what follows may build on it.
void RunBlock(const CExampleBlock& block) {
    CExampleFolder folder;
    for (const auto& [strName, bytes] : block.files) {
        QFile file(folder.Path(strName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    // What each key was set to, to be read back as the examples' get shows it.
    std::map<std::pair<QString, QString>, QString> setValues;
    for (const QString& strLine : block.lines) {
        const QString strWhere = block.strDoc + ": " + strLine;
        const CExampleFolder::CResult result = folder.Run(strLine);
        ASSERT_EQ(result.nExit, 0) << strWhere.toStdString() << "\n" << result.err.toStdString();
        QStringList words = ShellWords(strLine);
        // A line holding just a comment has still been run, but there is nothing more to check.
        if (words.isEmpty())
            continue;
        // Drops the path, so the README's long spelling and the bare name are checked alike.
        const QString strTool = QFileInfo(words[0]).fileName();
        if (strTool == "zarvok-print")
            ExpectPrinted(ReadPrintCall(words, folder), folder, result.out, strWhere);
        // Five words are the tool, set, section, key and value; a trailing comment has already
        // been cut off by ShellWords.
        if (strTool == "zarvok-profile" && words.size() == 5 && words[1] == "set") {
            setValues[{words[2], words[3]}] = words[4];
            // Reads the value back through the tool, which shows that it got through the shell's
            // quoting and the file unchanged.
            EXPECT_EQ(folder.Get(words[2], words[3], "(missing)"), words[4])
                << strWhere.toStdString();
        }
        if (strTool == "zarvok-profile" && words.size() >= 4 && words[1] == "get") {
            const auto it = setValues.find({words[2], words[3]});
            // A value set earlier in the block wins over the default that the command names.
            const QString strExpected =
                it != setValues.end() ? it->second : words.value(4, QString());
            // With four words and no earlier set, the document does not say what to expect, so
            // only the exit status counts.
            if (it != setValues.end() || words.size() == 5) {
                EXPECT_EQ(QString::fromUtf8(result.out), strExpected + "\n")
                    << strWhere.toStdString();
            }
        }
        if (strTool == "zarvok-profile" && words.size() == 2 && words[1] == "path") {
            EXPECT_EQ(QString::fromUtf8(result.out), folder.Config() + "/zarvok.ini\n");
        }
        // Looked up after the command has run, since the promised texts are read from the PDF it
        // has just written.
        for (const CPromise& promise : Promises()) {
            if (block.strDoc != promise.pszDoc || strLine != QString::fromUtf8(promise.pszCommand))
                continue;
            const QString strText = PdfText(folder.Path(promise.pszPdf));
            for (const QString& str : promise.has)
                EXPECT_TRUE(strText.contains(str))
                    << strWhere.toStdString() << ": no " << str.toStdString();
            for (const QString& str : promise.hasNot)
                EXPECT_FALSE(strText.contains(str))
                    << strWhere.toStdString() << ": " << str.toStdString();
        }
    }
}

} // namespace

TEST(DocExamplesTest, EachDocumentHasItsExamplesFound) {
    std::map<QString, int> commands;
    for (const CExampleBlock& block : AllExamples()) {
        // Other commands of a block add nothing to the count but still create the entry for their
        // document.
        for (const QString& strLine : block.lines)
            commands[block.strDoc] += IsToolCommand(strLine) ? 1 : 0;
    }
    // As many as the documents hold today; an extraction that stops finding them fails here.
    EXPECT_GE(commands["README.md"], 7);
    EXPECT_GE(commands["zarvok.html"], 16);
    EXPECT_GE(commands["zarvok-print.1"], 4);
    EXPECT_GE(commands["zarvok-profile.1"], 2);
    // An exact zero, unlike the minimums above, so the first example added to this page draws
    // attention to itself.
    EXPECT_EQ(commands["zarvok.1"], 0) << "zarvok(1) has examples: give it a promise if need be";
}

// RunBlock passes over a promise whose command matches no line. If a document is reworded, its
// promise would therefore go unchecked without notice; this test reports it.
TEST(DocExamplesTest, EveryPromiseNamesAnExampleOfItsDocument) {
    const std::vector<CExampleBlock> blocks = AllExamples();
    for (const CPromise& promise : Promises()) {
        bool bFound = false;
        for (const CExampleBlock& block : blocks)
            bFound = bFound || (block.strDoc == promise.pszDoc &&
                                block.lines.contains(QString::fromUtf8(promise.pszCommand)));
        EXPECT_TRUE(bFound) << promise.pszDoc << ": " << promise.pszCommand;
    }
}

TEST(DocExamplesTest, ShellWordsSplitAsTheShellDoes) {
    // One case for each rule that is easy to lose: a comment after blanks, blanks in double and in
    // single quotes, a # inside a word, and an empty quoted word.
    const struct {
        const char* pszLine;
        QStringList words;
    } kCases[] = {
        {"zarvok-print cards.pdf          # the sheets", {"zarvok-print", "cards.pdf"}},
        {"zarvok-profile set Default 氏名1 \"山田 太郎\"   # 項目",
         {"zarvok-profile", "set", "Default", "氏名1", "山田 太郎"}},
        {"zarvok-profile set Default シリアル 'No.%i'",
         {"zarvok-profile", "set", "Default", "シリアル", "No.%i"}},
        {"zarvok-print --pages=2-3 out#1.png", {"zarvok-print", "--pages=2-3", "out#1.png"}},
        {"zarvok-profile set A B \"\"", {"zarvok-profile", "set", "A", "B", ""}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ShellWords(QString::fromUtf8(c.pszLine)), c.words) << c.pszLine;
}

// Carries nothing but the parameter, so that each block becomes a test of its own and a failing
// one does not stop the others.
class DocExampleBlockTest : public ::testing::TestWithParam<CExampleBlock> {};

TEST_P(DocExampleBlockTest, RunsAsWrittenOnAFreshProfile) {
    RunBlock(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Documents, DocExampleBlockTest, ::testing::ValuesIn(AllExamples()),
    [](const ::testing::TestParamInfo<CExampleBlock>& info) {
        // Test names may hold only ASCII letters, digits and underscores, so README.md with index
        // 0 becomes README_md_0. The index keeps blocks of the same document apart.
        QString strName = info.param.strDoc + "_" + QString::number(info.index);
        return strName.replace(QRegularExpression("[^A-Za-z0-9]"), "_").toStdString();
    });

// The profiles the documents show, written as the program would find them (Shift-JIS, as the
// Windows program wrote it): they draw the sheet they describe.
TEST(DocExamplesTest, ProfileExamplesDrawTheirSheets) {
    const struct {
        const char* pszDoc;
        QString strText;
        int nPages;
    } kProfiles[] = {
        {"zarvok.html",
         [] {
             // Takes the first <pre> that opens with [Option]. If there is none the text is empty
             // and the check at the top of the loop fails.
             static const QRegularExpression re("<pre>(\\[Option\\].*?)</pre>",
                                                QRegularExpression::DotMatchesEverythingOption);
             return UnescapeHtml(re.match(ReadSource("src/app/help/zarvok.html")).captured(1));
         }(),
         1},
        {"zarvok.ini.5",
         [] {
             // Takes what stands between .EX and .EE directly under the EXAMPLE heading.
             static const QRegularExpression re("\\.SH EXAMPLE\\n\\.EX\\n(.*?)\\n\\.EE",
                                                QRegularExpression::DotMatchesEverythingOption);
             return UnescapeRoff(re.match(ReadSource("packaging/man/zarvok.ini.5.in")).captured(1));
         }(),
         2},
    };
    for (const auto& profile : kProfiles) {
        ASSERT_TRUE(profile.strText.startsWith("[Option]")) << profile.pszDoc;
        CExampleFolder folder;
        // The profile is written by the test here and not by the tool, so its folder has to be
        // made first.
        QDir().mkpath(folder.Config());
        QFile file(folder.Config() + "/zarvok.ini");
        bool bOk = false;
        // The flag tells whether all the text fits into CP932. A character outside it would make
        // the file differ from what the document shows.
        const QByteArray bytes = Cp932::Encode(profile.strText + "\n", &bOk);
        ASSERT_TRUE(bOk) << profile.pszDoc;
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closing writes out what is buffered; the tool started next would otherwise find an
        // incomplete profile.
        file.close();
        // No option is given, so what is drawn and on how many pages comes from the profile alone.
        const CExampleFolder::CResult result = folder.Run("zarvok-print sheet.pdf");
        ASSERT_EQ(result.nExit, 0) << profile.pszDoc << ": " << result.err.toStdString();
        EXPECT_EQ(PdfPages(folder.Path("sheet.pdf")), profile.nPages) << profile.pszDoc;
        const QString strText = PdfText(folder.Path("sheet.pdf"));
        EXPECT_TRUE(strText.contains("山田 太郎")) << profile.pszDoc;
        EXPECT_TRUE(strText.contains("No.1")) << profile.pszDoc;
    }
}

// The batch tools, run as a user runs them.
#include "FileTestUtil.h"
#include "TempProfile.h"
#include "ToolRun.h"

#include "ErrnoText.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Runs a tool with text arguments, which QProcess encodes. A crash gives -1, which cannot be
// mistaken for the exit codes 0, 1 and 2 the tests expect. A timeout is recorded by EXPECT but
// does not stop the caller. Names that are not valid text go through RunBytes instead.
CRun RunTool(const QString& strTool, const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(ZARVOK_BIN_DIR) + "/" + strTool, args);
    EXPECT_TRUE(process.waitForFinished(120000)) << strTool.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Text of all pages, with a form feed after each page, at which callers can split. If pdftotext is
// missing or fails, the result is empty, and a caller's check for expected text then fails.
QString PdfText(const QString& strPdf) {
    QProcess process;
    process.start("pdftotext", {"-layout", strPdf, "-"});
    process.waitForFinished(60000);
    // pdftotext gives ～ back as 〜 with these fonts.
    return QString::fromUtf8(process.readAllStandardOutput()).replace(QChar(0x301C), QChar(0xFF5E));
}

// Takes the number from the "Pages:" line of pdfinfo. Without such a line the result is -1, which
// equals no real page count, so a broken PDF or a missing pdfinfo fails the comparison.
int PdfPages(const QString& strPdf) {
    QProcess process;
    process.start("pdfinfo", {strPdf});
    process.waitForFinished(60000);
    const auto match = QRegularExpression("Pages:\\s+(\\d+)")
                           .match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

class ToolsTest : public ::testing::Test {
protected:
    CTempProfile m_profile;
    QString Out(const QString& strName) const { return m_profile.Dir() + "/" + strName; }
    // The sample title most tests print. A sheet holds eight cards, so MaxPage=2 gives No.1 to
    // No.8 on the first page and No.9 to No.16 on the second. Each card has three texts: serial
    // number, name and address. Tests count on these numbers, so a change here must be followed
    // through them.
    void Design() {
        m_profile.Set("Default", "シリアル", "No.%i");
        m_profile.Set("Default", "シリアルxpos", "20");
        m_profile.Set("Default", "シリアルypos", "180");
        m_profile.Set("Default", "氏名1", "山田 太郎");
        m_profile.Set("Default", "氏名1xpos", "40");
        m_profile.Set("Default", "氏名1ypos", "60");
        m_profile.Set("Default", "氏名1Font", "-24 0 0 0 700 0 0 0 128 0 0 0 17 255");
        m_profile.Set("Default", "氏名1FontFace", "ＭＳ 明朝");
        // The address mixes a circled number, a wave dash, a company sign and half-width kana,
        // characters that easily get lost between CP932, Unicode and the PDF's fonts.
        m_profile.Set("Default", "住所1", "東京都千代田区①～㈱ｱｲｳ");
        m_profile.Set("Default", "住所1ypos", "120");
        m_profile.Set("Default", "Line1sx", "20");
        m_profile.Set("Default", "Line1sy", "100");
        m_profile.Set("Default", "Line1ex", "330");
        m_profile.Set("Default", "Line1ey", "100");
        m_profile.Set("Default", "Initial", "1");
        m_profile.Set("Default", "Max", "100");
        m_profile.Set("Default", "MaxPage", "2");
    }
};

TEST_F(ToolsTest, PdfHoldsTheSheetsNumberedAcrossPages) {
    Design();
    const QString strPdf = Out("cards.pdf");
    const CRun run = RunTool("zarvok-print", {"--profile", m_profile.Path(), strPdf});
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    EXPECT_EQ(PdfPages(strPdf), 2);
    const QString strText = PdfText(strPdf);
    EXPECT_TRUE(strText.contains("山田 太郎")) << strText.toStdString();
    EXPECT_TRUE(strText.contains("東京都千代田区①～㈱ｱｲｳ")) << strText.toStdString();
    // Two pages of eight cards end at No.16. No.17 must be missing although Max is 100, because
    // the number of pages ends the job before Max does.
    EXPECT_TRUE(strText.contains("No.1") && strText.contains("No.16"));
    EXPECT_FALSE(strText.contains("No.17"));
    // pdftotext ends each page with a form feed, so pages[1] is the second sheet. Finding No.9
    // there without No.8 shows that the numbers run on at the page break and do not restart.
    const QStringList pages = strText.split('\f');
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[1].contains("No.9") && !pages[1].contains("No.8"));
}

TEST_F(ToolsTest, DefaultProfileAndDefaultSheet) {
    // No --profile: the program's own profile under XDG_CONFIG_HOME, here absent.
    QFile::remove(m_profile.Path());
    QProcess process;
    // Starts from the full environment and changes one variable, for this child alone. The default
    // profile is then looked for in the test's directory and not in that of the user who runs the
    // tests.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", m_profile.Dir());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZARVOK_BIN_DIR) + "/zarvok-print", {"-"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    // The sum is 13 records, the first of which starts the page. trimmed() removes the final line
    // break; without it split would add an empty fourteenth element.
    ASSERT_EQ(lines.size(), 1 + 4 * 2 + 2 * 2);
    EXPECT_EQ(lines[0], R"({"op":"page","n":1})");
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object()["x2"].toInt(), 756);
    EXPECT_FALSE(QFile::exists(m_profile.Path())) << "rendering writes nothing";
}

// Prints the same page once to standard output and once to a file and compares the bytes, so
// neither way may add or drop anything. The checks after that show that page 2 printed alone keeps
// its page number and starts at No.9.
TEST_F(ToolsTest, TraceFileEqualsTraceOnStdout) {
    Design();
    const CRun run = RunTool("zarvok-print", {"--profile", m_profile.Path(), "--pages", "2", "-"});
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    const QString strTrace = Out("t.jsonl");
    ASSERT_EQ(
        RunTool("zarvok-print", {"--profile", m_profile.Path(), "--pages", "2", strTrace}).nExit,
        0);
    QFile file(strTrace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), run.out);
    EXPECT_TRUE(run.out.startsWith(R"({"op":"page","n":2})"));
    EXPECT_TRUE(run.out.contains(R"("text":"No.9")"));
}

// With two pages each file gets a number, p-1.png and p-2.png, and the plain name p.png is not
// created. When --pages selects a single page, as for s.svg, the name is used as given.
TEST_F(ToolsTest, PngAndSvgPagesAreNamedByPage) {
    Design();
    ASSERT_EQ(
        RunTool("zarvok-print", {"--profile", m_profile.Path(), "--dpi", "50", Out("p.png")}).nExit,
        0);
    EXPECT_TRUE(QFileInfo(Out("p-1.png")).size() > 0);
    EXPECT_TRUE(QFileInfo(Out("p-2.png")).size() > 0);
    EXPECT_FALSE(QFile::exists(Out("p.png")));
    ASSERT_EQ(RunTool("zarvok-print", {"--profile", m_profile.Path(), "--pages", "2", Out("s.svg")})
                  .nExit,
              0);
    QFile svg(Out("s.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
}

TEST_F(ToolsTest, SingleCardAndPaper) {
    Design();
    const CRun run = RunTool("zarvok-print", {"--profile", m_profile.Path(), "--single-card",
                                              "--paper", "a5", "--pages", "1", "-"});
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    // The three texts of Design, serial number, name and address, appear once each. A full sheet
    // of eight cards would give 24.
    EXPECT_EQ(run.out.count("\"op\":\"text\""), 3) << "one card";
    EXPECT_GT(run.out.count("\"style\":\"dot\""), 10) << "over the guide grid";
}

// Exit code 2 stands for a command line that cannot be obeyed, in contrast to 1 for files that
// cannot be read or written. Each message must begin with the tool's name.
TEST_F(ToolsTest, BadArgumentsExitTwo) {
    Design();
    // Design sets MaxPage to 2, so "1-9" is refused for its end while its form is valid. The
    // others include a missing output, a reversed range, an option without its value, two outputs
    // and an unknown extension.
    const QStringList cases[] = {
        {},
        {"--pages", "0", "-"},
        {"--pages", "3-2", "-"},
        {"--pages", "x", "-"},
        {"--pages", "1-9", "-"},
        {"--paper", "Z9", "-"},
        {"--dpi", "0", "-"},
        {"--dpi"},
        {"--bogus", "-"},
        {"a.pdf", "b.pdf"},
        {"out.txt"},
        {"--offset", "3", "-"},
        {"--offset", "abc,1", "-"},
        {"--offset", "-1,2", "-"},
        {"--offset", "1,200", "-"},
        {"--offset"},
        {"--sides", "both", "-"},
        {"--sides", "", "-"},
        {"--sides"},
    };
    for (const QStringList& args : cases) {
        const CRun run = RunTool("zarvok-print", QStringList{"--profile", m_profile.Path()} + args);
        EXPECT_EQ(run.nExit, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("zarvok-print: ")) << args.join(' ').toStdString();
    }
    // The same rule for the other tool: an unknown command, get without a key, set without a value
    // and an unknown option.
    EXPECT_EQ(RunTool("zarvok-profile", {"frob"}).nExit, 2);
    EXPECT_EQ(RunTool("zarvok-profile", {"get", "only-section"}).nExit, 2);
    EXPECT_EQ(RunTool("zarvok-profile", {"set", "a", "b"}).nExit, 2);
    EXPECT_EQ(RunTool("zarvok-profile", {"--what"}).nExit, 2);
}

// The top-left ink of a page: the first dark column and row.
QPoint InkCorner(const QImage& image) {
    // Two separate scans: the first goes down the rows and stops at the first dark pixel, the
    // second goes through the columns. The row and the column may thus come from different pixels.
    // A gray value below 128 counts as ink, so pale edges of smoothed lines are skipped. A blank
    // image gives (-1, -1).
    QPoint pt(-1, -1);
    for (int y = 0; y < image.height() && pt.y() < 0; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                pt.setY(y);
                break;
            }
    for (int x = 0; x < image.width() && pt.x() < 0; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                pt.setX(x);
                break;
            }
    return pt;
}

TEST_F(ToolsTest, OffsetDrawsAsAPrinterWithMargins) {
    Design();
    // With one page the output keeps its plain name. With the two pages of Design the files would
    // be plain-1.png and moved-1.png, and the images loaded below would not exist.
    m_profile.Set("Default", "MaxPage", "1");
    const QStringList base{"--profile", m_profile.Path(), "--dpi", "254"};
    ASSERT_EQ(RunTool("zarvok-print", base + QStringList{Out("plain.png")}).nExit, 0);
    // 10 mm and 5 mm are 100 and 50 pixels at 254 dpi.
    ASSERT_EQ(
        RunTool("zarvok-print", base + QStringList{"--offset", "10,5", Out("moved.png")}).nExit, 0);
    const QImage plain(Out("plain.png"));
    const QImage moved(Out("moved.png"));
    // The offset moves the drawing on the sheet and does not enlarge the sheet, so both images
    // must have the same size before their corners can be compared.
    ASSERT_EQ(plain.size(), moved.size());
    const QPoint ptPlain = InkCorner(plain);
    // Makes sure that the plain page has ink at all. InkCorner gives -1 for a blank page, and the
    // comparison below would then say nothing about the offset.
    ASSERT_GE(ptPlain.x(), 0);
    EXPECT_EQ(InkCorner(moved), ptPlain + QPoint(100, 50));
    // The trace is in the view's units, whatever the printer.
    const CRun a = RunTool("zarvok-print", QStringList{"--profile", m_profile.Path(), "-"});
    const CRun b = RunTool("zarvok-print",
                           QStringList{"--profile", m_profile.Path(), "--offset", "10,5", "-"});
    EXPECT_EQ(a.out, b.out);
}

TEST_F(ToolsTest, OptionValuesAfterAnEqualsSignAndTheEndOfOptions) {
    Design();
    const QString strProfile = m_profile.Path();
    const CRun spaced = RunTool("zarvok-print", {"--profile", strProfile, "--pages", "2", "-"});
    const CRun joined = RunTool("zarvok-print", {"--profile=" + strProfile, "--pages=2", "-"});
    // Both spellings must give the same bytes. Page 2 is asked for so that an ignored --pages=2
    // would show: the trace would then hold page 1 as well.
    EXPECT_EQ(spaced.nExit, 0);
    EXPECT_EQ(joined.nExit, 0);
    EXPECT_EQ(joined.out, spaced.out);
    // After "--" a name that looks like an option is the output.
    EXPECT_EQ(RunTool("zarvok-print", {"--profile", strProfile, "--", Out("-cards.jsonl")}).nExit,
              0);
    EXPECT_TRUE(QFileInfo::exists(Out("-cards.jsonl")));
    EXPECT_EQ(RunTool("zarvok-print", {"--pages=x", "-"}).nExit, 2);
    // An option that takes no value, given one, is named as typed.
    for (const char* pszTool : {"zarvok-print", "zarvok-profile"}) {
        // "--help" is a valid option, but with a value attached it must not count as one. The tool
        // has to fail with 2 instead of printing its help, and to quote the whole argument
        // including "=1".
        const CRun flag = RunTool(pszTool, {"--help=1", "-"});
        EXPECT_EQ(flag.nExit, 2) << pszTool;
        EXPECT_TRUE(flag.err.startsWith(QByteArray(pszTool) + ": unknown option '--help=1'\n"))
            << flag.err.toStdString();
    }
    const CRun single = RunTool("zarvok-print", {"--single-card=1", "--profile", strProfile, "-"});
    EXPECT_TRUE(single.err.startsWith("zarvok-print: unknown option '--single-card=1'\n"))
        << single.err.toStdString();
}

TEST_F(ToolsTest, HelpAndVersion) {
    for (const char* pszTool : {"zarvok-print", "zarvok-profile"}) {
        const CRun help = RunTool(pszTool, {"--help"});
        // Help and version are results that were asked for, so they go to standard output with
        // exit code 0, not to standard error as the messages about wrong arguments do.
        EXPECT_EQ(help.nExit, 0);
        EXPECT_TRUE(help.out.startsWith("Usage: ")) << pszTool;
        const CRun version = RunTool(pszTool, {"--version"});
        EXPECT_EQ(version.nExit, 0);
        EXPECT_TRUE(version.out.startsWith(pszTool));
    }
}

TEST_F(ToolsTest, FilesThatCannotBeReadOrWrittenExitOne) {
    Design();
    // A profile named on the command line must exist for printing. This differs from the default
    // profile, whose absence gives a default sheet and exit code 0.
    const CRun missing = RunTool("zarvok-print", {"--profile", Out("nope.ini"), "-"});
    EXPECT_EQ(missing.nExit, 1);
    EXPECT_TRUE(missing.err.contains("nope.ini"));
    const CRun dir = RunTool("zarvok-print", {"--profile", m_profile.Dir(), "-"});
    EXPECT_EQ(dir.nExit, 1) << "a directory is not a profile";
    // One output for each format, since each may open its file in its own way. All four must
    // report the directory that does not exist and end with 1.
    for (const char* pszOut : {"/nonexistent-dir/x.pdf", "/nonexistent-dir/x.png",
                               "/nonexistent-dir/x.svg", "/nonexistent-dir/x.jsonl"}) {
        const CRun run = RunTool("zarvok-print", {"--profile", m_profile.Path(), pszOut});
        EXPECT_EQ(run.nExit, 1) << pszOut;
        EXPECT_TRUE(run.err.contains("/nonexistent-dir/")) << pszOut << run.err.toStdString();
    }
    const CRun profileDir =
        RunTool("zarvok-profile", {"--profile", m_profile.Dir(), "set", "A", "B", "C"});
    EXPECT_EQ(profileDir.nExit, 1);
    EXPECT_FALSE(profileDir.err.isEmpty());
}

// Files copied, hand-edited and moved between machines: whatever they hold, the tools read by
// the rules and finish.
TEST_F(ToolsTest, HostileProfilesRenderByTheRules) {
    // 1 << 20 is 1,048,576 characters on one line. The render below must show the value cut to 259
    // characters and must not fail because of the line's length.
    const QByteArray longValue(1 << 20, 'x');
    // Kept as an array so that its size is known. sizeof counts the zero byte inside the value as
    // well as the one at the end; taking off 1 drops only the last. A QByteArray built from the
    // bare pointer would stop at the zero inside.
    static const char kNul[] = "NUL=a\0b\r\n";
    // The literals are split before "1=" on purpose: a hex escape takes all hex digits that
    // follow, so "\xBC1" would be read as a single escape. The second [Default] holds a Gap and an
    // address that must not be seen, because the first section of that name wins.
    const QByteArray body =
        QByteArray("\x01\x02 garbage ]]] [[[\r\n[Option]\nColumn=99999999999999999\n"
                   "Line= 3 rows\r\n\xff\xfe\xfd\r\n[Default]\r\n") +
        QByteArray("\x83\x41=\x83\x41\r\n") + QByteArray(kNul, sizeof(kNul) - 1) +
        "\x8E\x81\x96\xBC"
        "1=\x81\x20"
        "broken\r\n" + // 氏名1 with an invalid value
        "\x93\x64\x98\x62=" +
        longValue + "\n" + // 電話: a 1 MB line
        "Gap=-0\r\n[Default]\r\nGap=99\r\n" +
        "\x8F\x5A\x8F\x8A"
        "1=\x93\x8C\x8B\x9E"; // 住所1=東京, no final newline
    // The same body is read twice, first as CP932 and then with a UTF-8 byte order mark in front,
    // which makes the tools read it as UTF-8.
    for (const QByteArray& prefix : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        QByteArray bytes = prefix + body;
        if (!prefix.isEmpty()) {
            // For the UTF-8 round the words the checks depend on are rewritten in UTF-8. The
            // remaining CP932 bytes stay as they are and become further lines that do not decode.
            bytes.replace("\x93\x8C\x8B\x9E", QString::fromUtf8("東京").toUtf8())
                .replace("\x93\x64\x98\x62", QString::fromUtf8("電話").toUtf8())
                .replace("\x8F\x5A\x8F\x8A", QString::fromUtf8("住所").toUtf8());
        }
        m_profile.WriteBytes(bytes);
        const CRun run = RunTool("zarvok-print", {"--profile", m_profile.Path(), "-"});
        ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
        // The quotes on both sides make this exact: a text of 259 characters, neither more nor
        // fewer. A longer run of x would not have its closing quote at this place.
        EXPECT_TRUE(run.out.contains(R"("text":")" + QByteArray(259, 'x') + R"(")"));
        // Three rows; the cards whose long text can reach the page (culling never drops them).
        EXPECT_EQ(run.out.count("\"text\":\"x") % 3, 0);
        EXPECT_GE(run.out.count("\"text\":\"x"), 3 * 3);
        EXPECT_FALSE(run.out.contains(QString::fromUtf8("東京").toUtf8()))
            << "keys of a repeated section are not seen: the first section wins";
        EXPECT_FALSE(run.out.contains("broken")) << "a line that does not decode is ignored";
        EXPECT_TRUE(run.out.contains(R"("x1":10,"y1":-5,"x2":11730606)"))
            << "32767 columns, the first section's Gap of 0";
        EXPECT_EQ(m_profile.ReadBytes(), bytes) << "rendering changes nothing";
    }
    // A 20 MB profile renders too.
    QByteArray big = "[Default]\r\nシリアル=No.%i\r\n";
    big = QString::fromUtf8(big).toUtf8();
    big.prepend("\xEF\xBB\xBF");
    const QByteArray filler = "; filler line that nobody reads, again and again and again\r\n";
    // Each filler line has 60 bytes, so the loop adds about 350,000 of them to reach 20 MB. They
    // begin with a semicolon and hold no key, and the serial number before them must still be
    // found.
    while (big.size() < 20 * 1024 * 1024)
        big += filler;
    m_profile.WriteBytes(big);
    const CRun run = RunTool("zarvok-print", {"--profile", m_profile.Path(), Out("big.pdf")});
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    EXPECT_TRUE(PdfText(Out("big.pdf")).contains("No.1"));
}

TEST_F(ToolsTest, ProfileToolReadsAndWritesLikeTheProgram) {
    // The file does not exist yet, so the first set has to create it. Later calls read the same
    // file, which makes the order of the calls in this test matter.
    const QString strPath = Out("p.ini");
    ASSERT_EQ(
        RunTool("zarvok-profile", {"--profile", strPath, "set", "名刺", "氏名1", "髙橋 ①"}).nExit,
        0);
    const CRun get = RunTool("zarvok-profile", {"--profile", strPath, "get", "名刺", "氏名1"});
    EXPECT_EQ(get.nExit, 0);
    EXPECT_EQ(QString::fromUtf8(get.out), "髙橋 ①\n");
    // With a third argument get prints that text for a missing key. Without it the same request
    // ends with 1 and prints nothing, as checked further down.
    EXPECT_EQ(RunTool("zarvok-profile", {"--profile", strPath, "get", "名刺", "none", "dflt"}).out,
              "dflt\n");
    EXPECT_EQ(RunTool("zarvok-profile", {"--profile", strPath, "path"}).out,
              strPath.toUtf8() + "\n");
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().startsWith("\xEF\xBB\xBF")) << "CP932 holds these characters";
    // A line break in a value would split it into two lines of the profile, and the second would
    // be read as something else. set must therefore refuse it, with 1, since the form of the
    // command line is right.
    const CRun bad =
        RunTool("zarvok-profile", {"--profile", strPath, "set", "A", "B", "two\nlines"});
    EXPECT_EQ(bad.nExit, 1);
    EXPECT_FALSE(bad.err.isEmpty());
    // A missing key is an error unless a default is given; the options take '=' and '--'.
    const CRun missing = RunTool("zarvok-profile", {"--profile", strPath, "get", "名刺", "none"});
    EXPECT_EQ(missing.nExit, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(missing.err).contains("[名刺] none is not in the profile"))
        << missing.err.toStdString();
    const CRun eq =
        RunTool("zarvok-profile", {"--profile=" + strPath, "--", "get", "名刺", "氏名1"});
    EXPECT_EQ(eq.nExit, 0);
    EXPECT_EQ(QString::fromUtf8(eq.out), "髙橋 ①\n");
    // "--profile=" has its equals sign but an empty value. That is an error in the arguments and
    // not a request for the default profile.
    EXPECT_EQ(RunTool("zarvok-profile", {"--profile=", "path"}).nExit, 2);
}

// '--' ends the options wherever it stands and is no argument itself: before the command,
// after it, between its arguments; a second '--' is an argument like any other.
TEST_F(ToolsTest, EndOfOptionsAnywhereInZarvokProfile) {
    const QString strPath = m_profile.Path();
    // Each row gives the arguments after --profile and the entry that must be stored. In the last
    // two rows the first '--' ends the options and the second becomes the value. "-x" shows that a
    // value may begin with a dash once the options have ended.
    const struct {
        QStringList args;
        const char* pszSection;
        const char* pszKey;
        const char* pszValue;
    } kCases[] = {
        {{"set", "--", "Default", "氏名1xpos", "5"}, "Default", "氏名1xpos", "5"},
        {{"--", "set", "Default", "氏名1ypos", "6"}, "Default", "氏名1ypos", "6"},
        {{"set", "Default", "--", "氏名2xpos", "7"}, "Default", "氏名2xpos", "7"},
        {{"set", "Default", "氏名2", "--", "-x"}, "Default", "氏名2", "-x"},
        {{"--", "set", "Default", "肩書き1", "--"}, "Default", "肩書き1", "--"},
        {{"set", "--", "Default", "肩書き2", "--"}, "Default", "肩書き2", "--"},
    };
    for (const auto& c : kCases) {
        const CRun run = RunTool("zarvok-profile", QStringList{"--profile", strPath} + c.args);
        EXPECT_EQ(run.nExit, 0) << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
        // Reads the entry back through the tool, with '--' after the command as well. An exit code
        // of 0 from set alone would not show that the value went to the right section and key.
        EXPECT_EQ(
            RunTool("zarvok-profile", {"--profile", strPath, "get", "--", c.pszSection, c.pszKey})
                .out,
            QByteArray(c.pszValue) + "\n")
            << c.args.join(' ').toStdString();
    }
    // Had a '--' been taken for the section's name, set would have succeeded all the same and
    // written a section called "--". This looks for such a section after all the calls.
    EXPECT_FALSE(m_profile.ReadBytes().contains("[--]")) << m_profile.ReadBytes().toStdString();
    // The '--' is taken out before the arguments are counted.
    EXPECT_EQ(RunTool("zarvok-profile", {"--profile", strPath, "set", "Default", "K", "--"}).nExit,
              2);
    EXPECT_EQ(RunTool("zarvok-profile", {"--profile", strPath, "path", "--"}).out,
              strPath.toUtf8() + "\n");
}

TEST_F(ToolsTest, EndOfOptionsAnywhereInZarvokPrint) {
    Design();
    const QString strProfile = m_profile.Path();
    const CRun plain = RunTool("zarvok-print", {"--profile", strProfile, "--pages", "2", "-"});
    ASSERT_EQ(plain.nExit, 0);
    // '--' once before the output and once after it. In both places it must disappear without a
    // trace, so the result is compared with that of the plain command.
    for (const QStringList& args :
         {QStringList{"--profile", strProfile, "--pages", "2", "--", "-"},
          QStringList{"--profile", strProfile, "--pages", "2", "-", "--"}}) {
        const CRun run = RunTool("zarvok-print", args);
        EXPECT_EQ(run.nExit, 0) << args.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(run.out, plain.out) << args.join(' ').toStdString();
    }
    // After '--' an option's name is an output, so two outputs are given.
    const CRun two = RunTool("zarvok-print", {"--profile", strProfile, "-", "--", "--pages"});
    EXPECT_EQ(two.nExit, 2);
    EXPECT_TRUE(two.err.contains("more than one output")) << two.err.toStdString();
}

// MaxPage is read as a 16-bit number: a larger one is told on standard error with the last page
// printing offers, and the pages up to it are still written.
TEST_F(ToolsTest, MaxPagePastThePageLimitIsTold) {
    // The limit lies between 32767 and 32768. " +0032768" shows that blanks, a sign and leading
    // zeros do not hide a number that is too large, and 99999999999 is one that does not fit 32
    // bits. A negative or empty value is not too large and gives no warning.
    const struct {
        const char* pszMaxPage;
        bool bTold;
    } kCases[] = {
        {"50000", true},  {"32768", true}, {" +0032768", true}, {"99999999999", true},
        {"32767", false}, {"3", false},    {"-50000", false},   {"", false},
    };
    const QString strTold =
        u"最大印刷ページ数 MaxPage=%1 は大きすぎます。印刷できるのは 32767 ページまでです。"_s;
    for (const auto& c : kCases) {
        m_profile.Set("Default", "MaxPage", c.pszMaxPage);
        // Only the first page: the warning is for the range the title asks for.
        const CRun run = RunTool("zarvok-print",
                                 {"--profile", m_profile.Path(), "--pages", "1", Out("one.jsonl")});
        EXPECT_EQ(run.nExit, 0) << c.pszMaxPage;
        EXPECT_TRUE(run.err.isEmpty()) << c.pszMaxPage << ": " << run.err.toStdString();
    }
    // Page 32768 is past the end for every value, so each run ends with 2. The warning must come
    // only where MaxPage itself is above the limit, since there it explains why a page the title
    // seems to offer is refused.
    for (const auto& c : kCases) {
        m_profile.Set("Default", "MaxPage", c.pszMaxPage);
        const CRun past = RunTool(
            "zarvok-print", {"--profile", m_profile.Path(), "--pages", "32768", Out("past.jsonl")});
        EXPECT_EQ(past.nExit, 2) << c.pszMaxPage;
        const QString strErr = QString::fromUtf8(past.err);
        // The message shows the value without surrounding blanks but otherwise as written, so "
        // +0032768" is expected as "+0032768". trimmed() does the same to the expected text.
        EXPECT_EQ(strErr.contains(strTold.arg(QString::fromUtf8(c.pszMaxPage).trimmed())), c.bTold)
            << c.pszMaxPage << ": " << past.err.toStdString();
    }
    // The whole range: the warning, then every page up to the limit (pages without cards, which
    // are quick to draw).
    m_profile.Set("Option", "Line", "0");
    m_profile.Set("Default", "MaxPage", "50000");
    // No --pages, so the job asks for all 50000 pages. It warns once, writes pages up to 32767 and
    // still ends with 0, as the pages that can be printed are complete.
    const CRun all = RunTool("zarvok-print", {"--profile", m_profile.Path(), Out("all.jsonl")});
    EXPECT_EQ(all.nExit, 0) << all.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(all.err), "zarvok-print: " + strTold.arg("50000") + "\n");
    QFile trace(Out("all.jsonl"));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_TRUE(trace.readAll().contains(R"({"op":"page","n":32767})"));
}

// A tool of the build, with its arguments as bytes.
CRun RunBytes(const char* pszTool, const QByteArrayList& args, int nStdout = -1,
              int nTimeoutMs = 120000) {
    return ExecBytes(QByteArrayList{QByteArray(ZARVOK_BIN_DIR) + "/" + pszTool} + args, nStdout,
                     nTimeoutMs);
}

// By the bytes of the name: QFile would take it as text.
QByteArray ReadBytes(const QByteArray& path) {
    // Gives an empty array if the file cannot be opened, which the content checks then report as
    // wrong. O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO.
    QByteArray bytes;
    const int nFd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (nFd < 0)
        return bytes;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(nFd, buf, sizeof(buf))) > 0)
        bytes.append(buf, n);
    ::close(nFd);
    return bytes;
}

// The real devices must never be replaced, whatever the tools do: every device a test writes
// into is a node of its own in the test's directory when it runs as root.
bool RealDevicesIntact() {
    // FileType must report a character device for both. A tool that renamed its finished file over
    // a device would leave a regular file there and break other programs on the machine, so
    // callers stop at once on false.
    return FileType("/dev/null") == S_IFCHR && FileType("/dev/full") == S_IFCHR;
}

// What a job of two pages writes into an output of each format, checked from its bytes.
struct COutputCase {
    const char* pszExt;
    bool bPerPage; // one file per page: cards-1.png, cards-2.png
};
const COutputCase kOutputs[] = {{"pdf", false}, {"jsonl", false}, {"png", true}, {"svg", true}};

// The names a two-page job leaves for the given base, in the order of a sorted directory listing,
// so they can be compared with Entries directly. With the default base PNG gives cards-1.png and
// cards-2.png, PDF only cards.pdf.
QByteArrayList OutputFiles(const COutputCase& o, const QByteArray& base = "cards") {
    if (!o.bPerPage)
        return {base + "." + o.pszExt};
    return {base + "-1." + o.pszExt, base + "-2." + o.pszExt};
}

// nFiles: how many page files went into the bytes one after the other.
std::string CheckContent(const COutputCase& o, const QByteArray& bytes, const QByteArray& trace,
                         int nFiles) {
    // Returns "ok" or the reason, so a failed comparison prints what was wrong. PDF is checked at
    // both ends, which finds a file cut short. A trace must equal the one given. PNG and SVG are
    // counted by their end marks: two pages sent into one stream have two IEND chunks, and nFiles
    // is then 2.
    const QByteArray ext = o.pszExt;
    if (ext == "pdf" && (!bytes.startsWith("%PDF-") || !bytes.trimmed().endsWith("%%EOF")))
        return "not a whole PDF: " + bytes.left(40).toStdString();
    if (ext == "jsonl" && bytes != trace)
        return "not the trace: " + bytes.left(80).toStdString();
    if (ext == "png" && (!bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.count("IEND") != nFiles))
        return "not " + std::to_string(nFiles) + " whole PNG images";
    if (ext == "svg" && bytes.count("</svg>") != nFiles)
        return "not " + std::to_string(nFiles) + " whole SVG documents";
    return "ok";
}

// Goes through five kinds of output in four formats, twenty runs in all. In each one the special
// file or link must still be there afterwards, its target must have received the data, and nothing
// else may lie beside it. A tool that writes a temporary file and renames it over the output would
// fail here.
TEST_F(ToolsTest, OutputsThatAreNotRegularFilesAreWrittenStraightInto) {
    Design();
    const QByteArray dir = QFile::encodeName(m_profile.Dir());
    const QByteArray profile = QFile::encodeName(m_profile.Path());
    const CRun trace = RunBytes("zarvok-print", {"--profile", profile, "-"});
    ASSERT_EQ(trace.nExit, 0) << trace.err.toStdString();
    // As root the nodes are the test's own; anyone else cannot replace the real ones.
    const bool bRoot = ::geteuid() == 0;
    // Root could replace the machine's devices by mistake, so as root the test uses nodes of its
    // own in the profile's directory. Other users lack the right to create nodes, and also the
    // right to damage the real ones.
    const QByteArray null = bRoot ? dir + "/null" : "/dev/null";
    const QByteArray full = bRoot ? dir + "/full" : "/dev/full";
    if (bRoot) {
        // On Linux the character devices 1,3 and 1,7 are the null and the full device. The new
        // nodes behave like /dev/null and /dev/full wherever they are placed.
        ASSERT_EQ(::mknod(null.constData(), S_IFCHR | 0666, makedev(1, 3)), 0) << strerror(errno);
        ASSERT_EQ(::mknod(full.constData(), S_IFCHR | 0666, makedev(1, 7)), 0) << strerror(errno);
    }
    const QString strNoSpace = EnglishErrno(ENOSPC);
    enum EKind { Null, Full, Fifo, Stdout, LinkToFile };
    const struct {
        const char* pszName;
        EKind kind;
    } kinds[] = {
        {"a link to the null device", Null},
        {"a link to the full device", Full},
        {"a FIFO", Fifo},
        {"a link to /dev/stdout", Stdout},
        {"a link to a regular file", LinkToFile},
    };
    for (const auto& k : kinds) {
        for (const COutputCase& o : kOutputs) {
            SCOPED_TRACE(std::string(k.pszName) + ", ." + o.pszExt);
            const QByteArray out = dir + "/out";
            const QByteArray real = dir + "/real";
            // Both directories are made anew for each run and removed at its end, because their
            // complete listings are compared below. A file left by an earlier run would count as a
            // fault of this one.
            ASSERT_EQ(::mkdir(out.constData(), 0755), 0);
            ASSERT_EQ(::mkdir(real.constData(), 0755), 0);
            std::vector<std::unique_ptr<CFifoReader>> readers;
            for (const QByteArray& name : OutputFiles(o)) {
                const QByteArray path = out + "/" + name;
                switch (k.kind) {
                case Null:
                    ASSERT_EQ(::symlink(null.constData(), path.constData()), 0);
                    break;
                case Full:
                    ASSERT_EQ(::symlink(full.constData(), path.constData()), 0);
                    break;
                case Fifo:
                    ASSERT_EQ(::mkfifo(path.constData(), 0644), 0);
                    // The reader has to exist before the tool starts, as opening a FIFO for
                    // writing waits until somebody reads. Each page file has its own FIFO and its
                    // own reader.
                    readers.push_back(std::make_unique<CFifoReader>(path));
                    break;
                case Stdout:
                    // The link leads to whatever the tool's standard output is, here the pipe that
                    // ends in run.out. The pages of PNG and SVG arrive there one after the other.
                    ASSERT_EQ(::symlink("/dev/stdout", path.constData()), 0);
                    break;
                case LinkToFile: {
                    const QByteArray target = real + "/" + name;
                    // Creates an empty target; the temporary QFile closes it at the end of the
                    // statement. Mode 0640 serves as a mark: a target replaced by a new file would
                    // probably have other permissions.
                    ASSERT_TRUE(QFile(QFile::decodeName(target)).open(QIODevice::WriteOnly));
                    ASSERT_EQ(::chmod(target.constData(), 0640), 0);
                    // A relative link is resolved from the directory it lies in, so "../real/"
                    // leads from out to its neighbor. This also finds a tool that resolves the
                    // link from its working directory.
                    ASSERT_EQ(::symlink(("../real/" + name).constData(), path.constData()), 0);
                    break;
                }
                }
            }
            const CRun run = RunBytes(
                "zarvok-print", {"--profile", profile, "--dpi", "30", out + "/cards." + o.pszExt});
            ASSERT_TRUE(RealDevicesIntact()) << "a real device was replaced";

            if (k.kind == Full) {
                EXPECT_EQ(run.nExit, 1);
                EXPECT_TRUE(HasReason(QString::fromUtf8(run.err), strNoSpace))
                    << run.err.toStdString();
                // Writing fails at the first file, so the message names that one: cards-1.png for
                // the page formats and not the cards.png that was asked for.
                EXPECT_TRUE(run.err.contains(out + "/" + OutputFiles(o)[0]))
                    << run.err.toStdString();
            } else {
                EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
            }
            for (const QByteArray& name : OutputFiles(o)) {
                const QByteArray path = out + "/" + name;
                // FileType looks at the entry itself and does not follow a link. A link that had
                // been replaced by a regular file would be seen here, even if its contents were
                // right.
                EXPECT_EQ(FileType(path), k.kind == Fifo ? S_IFIFO : S_IFLNK) << name.constData();
                if (k.kind == LinkToFile) {
                    struct stat st;
                    ASSERT_EQ(::stat(path.constData(), &st), 0);
                    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the target keeps its permissions";
                    EXPECT_EQ(CheckContent(o, ReadBytes(path), trace.out, 1), "ok");
                }
            }
            // Each FIFO carried one page file or one whole document, hence the count of 1. Take
            // hands over what its reader received.
            for (auto& pReader : readers)
                EXPECT_EQ(CheckContent(o, pReader->Take(), trace.out, 1), "ok");
            if (k.kind == Stdout) {
                // All page files went into one stream here, so two images or documents are
                // expected for PNG and SVG, and one result for PDF and the trace.
                EXPECT_EQ(CheckContent(o, run.out, trace.out, int(OutputFiles(o).size())), "ok");
            }
            EXPECT_EQ(FileType(null), S_IFCHR);
            EXPECT_EQ(FileType(full), S_IFCHR);
            EXPECT_EQ(Entries(out), OutputFiles(o)) << "nothing else is left";
            EXPECT_EQ(Entries(real), k.kind == LinkToFile ? OutputFiles(o) : QByteArrayList());
            ASSERT_TRUE(QDir(QFile::decodeName(out)).removeRecursively());
            ASSERT_TRUE(QDir(QFile::decodeName(real)).removeRecursively());
        }
    }
}

TEST_F(ToolsTest, AProfileThatIsNotARegularFileIsRefusedWithoutWaiting) {
    Design();
    const QByteArray dir = QFile::encodeName(m_profile.Dir());
    const QByteArray fifo = dir + "/fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
    // The FIFO has no writer, so a plain open for reading would wait forever. As root a character
    // device is added, and below a link, to show that the check applies to the file a link leads
    // to.
    QByteArrayList profiles = {fifo};
    if (::geteuid() == 0) {
        const QByteArray device = dir + "/null.ini";
        ASSERT_EQ(::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
        profiles.append(device);
    }
    const QByteArray link = dir + "/link.ini";
    ASSERT_EQ(::symlink("fifo.ini", link.constData()), 0);
    profiles.append(link);
    // Covers reading, rendering and writing. The get with a default is included because the
    // default answers for a missing key, not for a profile that cannot be read: it too must end
    // with 1 and print nothing.
    const struct {
        const char* pszTool;
        QByteArrayList args;
    } runs[] = {
        {"zarvok-print", {"-"}},
        {"zarvok-print", {QFile::encodeName(m_profile.Dir()) + "/cards.pdf"}},
        {"zarvok-profile", {"get", "Default", u"氏名1"_s.toUtf8()}},
        {"zarvok-profile", {"get", "Default", u"氏名1"_s.toUtf8(), "dflt"}},
        {"zarvok-profile", {"set", "Default", u"氏名1"_s.toUtf8(), "x"}},
    };
    for (const QByteArray& profile : profiles) {
        for (const auto& r : runs) {
            SCOPED_TRACE(profile.toStdString() + ": " + r.pszTool + " " +
                         r.args.join(' ').toStdString());
            // Two limits work together. ExecBytes kills a tool that hangs after 10 seconds and
            // reports -2, so the test itself cannot hang, and a refusal that takes 5 seconds or
            // longer counts as waiting.
            const auto start = std::chrono::steady_clock::now();
            const CRun run =
                RunBytes(r.pszTool, QByteArrayList{"--profile", profile} + r.args, -1, 10000);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
            EXPECT_EQ(run.nExit, 1) << run.err.toStdString();
            // The store names the file behind a link.
            EXPECT_TRUE(run.err.contains(profile.mid(profile.lastIndexOf('/') + 1)) ||
                        (profile == link && run.err.contains("/fifo.ini")))
                << run.err.toStdString();
            EXPECT_TRUE(run.err.contains("not a regular file")) << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        }
    }
    // The FIFO must not have been replaced by the set, and the refused print must not have left an
    // output behind.
    EXPECT_EQ(FileType(fifo), S_IFIFO);
    EXPECT_FALSE(QFile::exists(m_profile.Dir() + "/cards.pdf"));
}

TEST_F(ToolsTest, FileNamesThatAreNotUtf8AreUsedByteForByte) {
    Design();
    const QByteArray dir = QFile::encodeName(m_profile.Dir()) + "/names";
    ASSERT_EQ(::mkdir(dir.constData(), 0755), 0);
    // QDir cannot remove what text cannot name.
    struct CRemove {
        QByteArray dir;
        // A destructor, so that the files are removed even when an ASSERT leaves the test early.
        // It works with the bytes of the names and removes files only; rmdir succeeds once the
        // directory is empty, so a subdirectory has to be gone before.
        ~CRemove() {
            for (const QByteArray& name : Entries(dir))
                ::unlink((dir + "/" + name).constData());
            ::rmdir(dir.constData());
        }
    } remove{dir};
    const QByteArray meishi = "\x96\xBC\x8E\x68"; // 名刺 in CP932
    const QByteArray profile = dir + "/" + meishi + ".ini";
    const QByteArray value = u"山田 花子"_s.toUtf8();
    const CRun set = RunBytes("zarvok-profile",
                              {"--profile", profile, "set", "Default", u"氏名1"_s.toUtf8(), value});
    ASSERT_EQ(set.nExit, 0) << set.err.toStdString();
    // The store keeps its lock file and the previous version (here the empty file the tool
    // made) beside the profile, under the same bytes.
    EXPECT_EQ(Entries(dir), QByteArrayList({"." + meishi + ".ini.lock", "." + meishi + ".ini~",
                                            meishi + ".ini"}));
    EXPECT_TRUE(ReadBytes(profile).contains("\x8E\x81\x96\xBC"
                                            "1=\x8E\x52\x93\x63 \x89\xD4\x8E\x71"))
        << "氏名1=山田 花子 in CP932";
    struct stat st;
    // The profile was created by the tool. It holds names and addresses, and its mode must let the
    // owner alone read and write it.
    ASSERT_EQ(::stat(profile.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const CRun get =
        RunBytes("zarvok-profile", {"--profile", profile, "get", "Default", u"氏名1"_s.toUtf8()});
    EXPECT_EQ(get.nExit, 0) << get.err.toStdString();
    // The file holds CP932, as checked above, yet get prints UTF-8. The value has to come back as
    // it was given after both conversions.
    EXPECT_EQ(get.out, value + "\n");
    EXPECT_EQ(RunBytes("zarvok-profile", {"--profile", profile, "path"}).out, profile + "\n");
    // A missing file of such a name reads as empty, as any missing profile does.
    const CRun missing = RunBytes(
        "zarvok-profile", {"--profile", dir + "/\xff.ini", "get", "Default", "Gap", "dflt"});
    EXPECT_EQ(missing.nExit, 0) << missing.err.toStdString();
    EXPECT_EQ(missing.out, "dflt\n");

    // The default profile under a configuration directory of such a name.
    const QByteArray config = dir + "/" + meishi + "\xff";
    ASSERT_EQ(::mkdir(config.constData(), 0700), 0);
    struct CRemoveConfig {
        QByteArray dir;
        // Read when the object is built, which is before the variable is changed below. The
        // destructor puts the value back even if an ASSERT ends the test, so later tests do not
        // look for their default profile in a deleted directory.
        QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
        ~CRemoveConfig() {
            qputenv("XDG_CONFIG_HOME", oldXdg);
            for (const QByteArray& name : Entries(dir))
                ::unlink((dir + "/" + name).constData());
            ::rmdir(dir.constData());
        }
    } removeConfig{config};
    qputenv("XDG_CONFIG_HOME", config);
    // No --profile in this and the next calls: the tools must build the default path from the
    // bytes of XDG_CONFIG_HOME. The name ends in 0xFF, a byte that cannot occur in UTF-8, so a
    // detour through text would change it.
    EXPECT_EQ(RunBytes("zarvok-profile", {"path"}).out, config + "/zarvok.ini\n");
    ASSERT_EQ(RunBytes("zarvok-profile", {"set", "Default", u"氏名1"_s.toUtf8(), value}).nExit, 0);
    EXPECT_TRUE(ReadBytes(config + "/zarvok.ini").contains("\x89\xD4\x8E\x71"));
    EXPECT_EQ(RunBytes("zarvok-profile", {"get", "Default", u"氏名1"_s.toUtf8()}).out,
              value + "\n");
    EXPECT_TRUE(QString::fromUtf8(RunBytes("zarvok-print", {"-"}).out).contains(u"山田 花子"_s));
    qputenv("XDG_CONFIG_HOME", removeConfig.oldXdg);

    // Written again, now that it exists: two pages, for the outputs of one file per page.
    ASSERT_EQ(
        RunBytes("zarvok-profile", {"--profile", profile, "set", "Default", "MaxPage", "2"}).nExit,
        0);
    EXPECT_TRUE(ReadBytes(profile).endsWith("MaxPage=2\r\n"));
    // Taken after the last write to the profile, so its lock file, its previous version and the
    // configuration directory are included. Anything beyond this list and the outputs is a
    // leftover.
    const QByteArrayList before = Entries(dir);
    for (const COutputCase& o : kOutputs) {
        SCOPED_TRACE(o.pszExt);
        for (const QByteArray& base : {meishi, QByteArray("out\xff")}) {
            const CRun run = RunBytes("zarvok-print", {"--profile", profile, "--dpi", "30",
                                                       dir + "/" + base + "." + o.pszExt});
            ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
            // The page files are joined in their order and checked as one stream, with their
            // number as the expected count of images or documents.
            QByteArray all;
            for (const QByteArray& name : OutputFiles(o, base))
                all += ReadBytes(dir + "/" + name);
            EXPECT_EQ(CheckContent(o, all,
                                   RunBytes("zarvok-print", {"--profile", profile, "-"}).out,
                                   int(OutputFiles(o, base).size())),
                      "ok");
            if (QByteArray(o.pszExt) == "jsonl") {
                EXPECT_TRUE(QString::fromUtf8(all).contains(u"山田 花子"_s));
            }
            QByteArrayList expected = before + OutputFiles(o, base);
            // Entries returns its names sorted, while the outputs were added at the end. Both
            // lists need the same order for the comparison.
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Entries(dir), expected) << "exactly these names, nothing else";
            // Brings the directory back to the state in before, which the next name and format are
            // compared with.
            for (const QByteArray& name : OutputFiles(o, base))
                ::unlink((dir + "/" + name).constData());
        }
    }
}

TEST_F(ToolsTest, AStandardOutputThatCannotBeWrittenIsAFailure) {
    Design();
    const QByteArray profile = QFile::encodeName(m_profile.Path());
    // Every form in which the tools print to standard output, including help, version and path.
    // Such short texts can stay in a buffer until the end, so the tool has to look at the result
    // of the last flush to notice the failure.
    const struct {
        const char* pszTool;
        QByteArrayList args;
    } runs[] = {
        {"zarvok-profile", {"--profile", profile, "get", "Default", u"氏名1"_s.toUtf8()}},
        {"zarvok-profile", {"--profile", profile, "get", "Default", "none", "dflt"}},
        {"zarvok-profile", {"--profile", profile, "path"}},
        {"zarvok-profile", {"path"}},
        {"zarvok-profile", {"--help"}},
        {"zarvok-profile", {"--version"}},
        {"zarvok-print", {"--profile", profile, "-"}},
        {"zarvok-print", {"--profile", profile, "--pages", "1", "--single-card", "-"}},
        {"zarvok-print", {"--help"}},
        {"zarvok-print", {"--version"}},
    };
    const QString strNoSpace = EnglishErrno(ENOSPC);
    for (const auto& r : runs) {
        SCOPED_TRACE(std::string(r.pszTool) + " " + r.args.join(' ').toStdString());
        // Writing into /dev/full is safe: it is opened here, never named to the tool.
        const int nFull = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(nFull, 0);
        const CRun run = RunBytes(r.pszTool, r.args, nFull);
        ::close(nFull);
        EXPECT_EQ(run.nExit, 1);
        EXPECT_TRUE(run.err.startsWith(QByteArray(r.pszTool) + ": ")) << run.err.toStdString();
        EXPECT_TRUE(HasReason(QString::fromUtf8(run.err), strNoSpace)) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << "one message: " << run.err.toStdString();
        // The same to a pipe succeeds.
        EXPECT_EQ(RunBytes(r.pszTool, r.args).nExit, 0);
    }
}

TEST_F(ToolsTest, MergeListGivesEachCardItsPerson) {
    Design();
    // Writes a list into the test's directory and returns its path. The file is closed when the
    // local QFile goes out of scope, before the tool reads it.
    auto list = [&](const QString& strName, const QString& strCsv) {
        QFile file(Out(strName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(strCsv.toUtf8());
        return file.fileName();
    };
    // Collects the texts in drawing order and counts the pages. The trace ends with a line break,
    // so the last piece is empty; it parses to an empty object, has no op and is passed over.
    auto texts = [](const QByteArray& trace, int* pnPages) {
        QStringList out;
        *pnPages = 0;
        for (const QByteArray& line : trace.split('\n')) {
            const QJsonObject r = QJsonDocument::fromJson(line).object();
            if (r["op"].toString() == "page")
                ++*pnPages;
            else if (r["op"].toString() == "text")
                out << r["text"].toString();
        }
        return out;
    };
    const CRun plain = RunTool("zarvok-print", {"--profile", m_profile.Path(), "-"});
    ASSERT_EQ(plain.nExit, 0) << plain.err.toStdString();

    // One person on both pages' 16 cards draws what the title alone draws.
    const CRun same =
        RunTool("zarvok-print", {"--profile", m_profile.Path(), "--merge",
                                 list("one.csv", u"氏名1,枚数\r\n山田 太郎,16\r\n"_s), "-"});
    ASSERT_EQ(same.nExit, 0) << same.err.toStdString();
    EXPECT_EQ(same.out, plain.out);
    EXPECT_TRUE(same.err.isEmpty()) << same.err.toStdString();

    const QString strPeople =
        list("people.csv", u"氏名1,住所1\n佐藤 一郎,大阪\n鈴木,\n\"x\ny\",z\n田中,名古屋\n"_s);
    const CRun people =
        RunTool("zarvok-print", {"--profile", m_profile.Path(), "--merge", strPeople, "-"});
    ASSERT_EQ(people.nExit, 0) << people.err.toStdString();
    int nPages = 0;
    // 鈴木 has an empty address cell, which draws nothing and does not fall back to the title's
    // address. The row with a line break is left out before numbering, so 田中 gets No.3 and the
    // numbers have no gap.
    EXPECT_EQ(texts(people.out, &nPages),
              QStringList({"No.1", "佐藤 一郎", "大阪", "No.2", "鈴木", "No.3", "田中", "名古屋"}));
    // Three cards fit on one sheet. The list decides the number of pages here and not MaxPage,
    // which is 2, so asking for page 2 below is an error.
    EXPECT_EQ(nPages, 1);
    EXPECT_EQ(QString::fromUtf8(people.err),
              "zarvok-print: '" + strPeople +
                  "': row 3, column 1: a line break in the cell; the row is left out\n");
    EXPECT_EQ(RunTool("zarvok-print",
                      {"--profile", m_profile.Path(), "--merge", strPeople, "--pages", "2", "-"})
                  .nExit,
              2);

    const CRun missing =
        RunTool("zarvok-print", {"--profile", m_profile.Path(), "--merge", Out("none.csv"), "-"});
    EXPECT_EQ(missing.nExit, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(missing.err.startsWith("zarvok-print: cannot use the merge list"))
        << missing.err.toStdString();
    EXPECT_EQ(missing.err.count('\n'), 1);
}

// A quoting fault in row 501 of 1,000 names its row and column: inside the record only that
// row is left out; a quote that never closes leaves the rows from its own on.
TEST_F(ToolsTest, AQuotingFaultNamesItsRowAndTheOtherRowsPrint) {
    Design();
    // Design stops the numbers at 100. The lists here give up to 999 cards, which all need a
    // number.
    m_profile.Set("Default", "Max", "2000");
    const struct {
        const char* pszName;
        QString strFault;
        int nLastPrinted; // rows 1 to it print, but for 501 when it is above
        QString strErr;
    } cases[] = {
        {"a stray quote", u"山田 \"ヤマ\" 太郎,2"_s, 1000,
         "row 501, column 1: a quote inside the cell (quote the whole cell and double its "
         "quotes); the row is left out"},
        {"a quote never closed", u"山田,\"03-501"_s, 500,
         "row 501, column 2: a quote that is never closed; nothing from this row on can be "
         "read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        QString strCsv = u"氏名1,電話\n"_s;
        // arg replaces both %1 at once, so row 7 reads "P7,03-7". The letter P lets the checks
        // below tell these names from other texts. Row 501 gets the fault instead.
        for (int r = 1; r <= 1000; ++r)
            strCsv += r == 501 ? c.strFault + "\n" : QStringLiteral("P%1,03-%1\n").arg(r);
        QFile file(Out("quote.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(strCsv.toUtf8());
        file.close();
        const CRun run = RunTool("zarvok-print",
                                 {"--profile", m_profile.Path(), "--merge", file.fileName(), "-"});
        ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(run.err),
                  "zarvok-print: '" + file.fileName() + "': " + c.strErr + "\n");
        QStringList names;
        QStringList serials;
        for (const QByteArray& line : run.out.split('\n')) {
            const QString strText = QJsonDocument::fromJson(line).object()["text"].toString();
            if (strText.startsWith('P'))
                names << strText;
            else if (strText.startsWith("No."))
                serials << strText;
        }
        // With the stray quote 1000 rows less the faulty one remain, 999. With the open quote the
        // rest of the file belongs to that cell, so rows 1 to 500 remain.
        QStringList expected;
        for (int r = 1; r <= c.nLastPrinted; ++r) {
            if (r != 501)
                expected << QStringLiteral("P%1").arg(r);
        }
        EXPECT_EQ(names, expected);
        ASSERT_EQ(serials.size(), expected.size());
        // The last serial number equals the number of cards, No.999 or No.500. A row that is left
        // out must not use up a number.
        EXPECT_EQ(serials.back(), QStringLiteral("No.%1").arg(expected.size()));
    }
}

// A list that gives no card prints nothing, not a sheet of cut lines: exit 1 with the reason,
// after what was wrong with its rows.
TEST_F(ToolsTest, AMergeJobWithoutCardsPrintsNothing) {
    Design();
    // Three ways to end up without a card: no rows, rows that are all rejected, and valid rows
    // that ask for 0 cards. The first has a reason of its own; the other two share one, but only
    // rejected rows are reported singly.
    const struct {
        const char* pszName;
        QString strCsv;
        QString strErr; // before the last line
        QString strWhy;
    } cases[] = {
        {"header only", u"氏名1,枚数\r\n"_s, "", "the merge list has no rows"},
        {"every row bad", u"氏名1,枚数\n山田,x\n鈴木,-1\n"_s,
         "row 1, column 2: 枚数 'x' is not a whole number from 0 to 1000; the row is left out\n"
         "row 2, column 2: 枚数 '-1' is not a whole number from 0 to 1000; the row is left out\n",
         "no row of the merge list gives a card"},
        {"every 枚数 0", u"氏名1,枚数\n山田,0\n鈴木,0\n"_s, "",
         "no row of the merge list gives a card"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        QFile file(Out("empty.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.strCsv.toUtf8());
        file.close();
        const QString strName = "zarvok-print: '" + file.fileName() + "': ";
        QString strErr;
        // Each reported line carries the tool's and the list's name. The text ends with a line
        // break, and SkipEmptyParts keeps this from adding an empty last line to the expected
        // output.
        for (const QString& strLine : c.strErr.split('\n', Qt::SkipEmptyParts))
            strErr += strName + strLine + "\n";
        strErr += strName + "nothing to print: " + c.strWhy + "\n";
        // Both a stream and a file are tried. The trace must stay empty, and no PDF may be
        // created, not even an empty one.
        for (const char* pszOutput : {"-", "cards.pdf"}) {
            const QString strOutput = pszOutput == QString("-") ? "-" : Out(pszOutput);
            const CRun run = RunTool("zarvok-print", {"--profile", m_profile.Path(), "--merge",
                                                      file.fileName(), strOutput});
            EXPECT_EQ(run.nExit, 1);
            EXPECT_TRUE(run.out.isEmpty());
            EXPECT_EQ(QString::fromUtf8(run.err), strErr);
            EXPECT_FALSE(QFile::exists(Out("cards.pdf")));
        }
    }
}

// What is not a list is refused at once with the reason: nothing waits for a FIFO's writer,
// reads an endless device or takes a list above the limit.
TEST_F(ToolsTest, MergeFilesThatAreNoListsAreRefusedAtOnce) {
    Design();
    const QString strFifo = Out("fifo.csv");
    // Nobody writes into this FIFO. A tool that opened it in the usual way would wait until
    // ExecBytes kills it after 30 seconds, and the exit code would be -2 instead of 1.
    ASSERT_EQ(::mkfifo(QFile::encodeName(strFifo).constData(), 0600), 0);
    const QString strBig = Out("big.csv");
    {
        QFile big(strBig);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // resize sets the length without writing data, so the file is made quickly. 200,000,000
        // bytes lie above the limit of 167,772,160, which is 160 times 1,048,576.
        ASSERT_TRUE(big.resize(200000000));
    }
    const QString strTwice = Out("twice.csv");
    {
        QFile twice(strTwice);
        ASSERT_TRUE(twice.open(QIODevice::WriteOnly));
        twice.write("氏名1,電話,氏名1\n山田,1,鈴木\n");
    }
    const struct {
        QString strPath;
        QString strReason;
    } cases[] = {
        {strTwice, "columns 1 and 3 of the header both name '氏名1'; keep one of them"},
        {strFifo, "it is not a regular file but a FIFO"},
        {"/dev/zero", "it is not a regular file but a character device"},
        {m_profile.Dir(), "it is not a regular file but a directory"},
        {strBig, "the list is too big (200000000 bytes; at most 167772160)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strPath.toStdString());
        const CRun run = ExecBytes({ZARVOK_BIN_DIR "/zarvok-print", "--profile",
                                    QFile::encodeName(m_profile.Path()), "--merge",
                                    QFile::encodeName(c.strPath), "-"},
                                   -1, 30000);
        EXPECT_EQ(run.nExit, 1);
        EXPECT_TRUE(run.out.isEmpty());
        // The whole of standard error is compared, so each refusal must be one line with the path
        // and the reason and nothing after it.
        EXPECT_EQ(QString::fromUtf8(run.err), "zarvok-print: cannot use the merge list '" +
                                                  c.strPath + "': " + c.strReason + "\n");
    }
}

TEST_F(ToolsTest, MergeTakesTheNamesBytesAndShowsTheListsControlsByTheirCode) {
    Design();
    const QByteArray path = QFile::encodeName(m_profile.Dir()) + "/\xff\xfe people.csv";
    // The name contains 0xFF and 0xFE, which are not valid UTF-8, so the file is created by its
    // bytes. O_EXCL makes sure that it is a new one.
    const int nFd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(nFd, 0);
    // Control sequences stand in two places that messages quote: the header of column 2 and the 枚数
    // of row 2. The unknown column is only reported, so 山田 still prints; the bad number costs 鈴木
    // the row.
    const QByteArray csv = "氏名1,\x1b[2J,枚数\n山田,a,1\n鈴木,b,\x1b]0;pwned\x07\n";
    ASSERT_EQ(::write(nFd, csv.constData(), size_t(csv.size())), csv.size());
    ::close(nFd);
    const CRun run = ExecBytes({ZARVOK_BIN_DIR "/zarvok-print", "--profile",
                                QFile::encodeName(m_profile.Path()), "--merge", path, "-"});
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("\"山田\""));
    EXPECT_FALSE(run.out.contains("\"鈴木\""));
    // A terminal would act on these bytes if they were printed raw, for instance clear the screen.
    // They must appear as visible text instead, such as \x1B, while the printable rest of the cell
    // stays as it is.
    EXPECT_FALSE(run.err.contains('\x1b'));
    EXPECT_FALSE(run.err.contains('\x07'));
    const QString strErr = QString::fromUtf8(run.err);
    EXPECT_TRUE(strErr.contains("column 2: '\\x1B[2J' names no card item"))
        << run.err.toStdString();
    EXPECT_TRUE(strErr.contains("row 2, column 3: 枚数 '\\x1B]0;pwned\\x07' is not a whole number"))
        << run.err.toStdString();
}

} // namespace

TEST_F(ToolsTest, SidesRenderTheJobInPrintingOrder) {
    Design();
    // Two titles: Default for the front and Ura, which Default names as its back. Ura numbers its
    // cards with its own pattern, so the texts tell which side a page shows.
    m_profile.Set("CurSetting", "Titles", "Default|Ura|");
    m_profile.Set("Default", "BackTitle", "Ura");
    m_profile.Set("Ura", "シリアル", "Back %i");
    const QString strProfile = m_profile.Path();
    // Each page's side and its first text.
    auto pages = [&](const QStringList& extra) {
        const CRun run = RunTool("zarvok-print", QStringList{"--profile", strProfile} + extra);
        EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
        QStringList out;
        // Set at each page record and cleared at the first text after it, so one text per page is
        // kept. A page gives for example "back Back 1", or "- No.1" when its record names no side.
        bool bFirst = false;
        for (const QByteArray& line : run.out.split('\n')) {
            const QJsonObject r = QJsonDocument::fromJson(line).object();
            if (r["op"].toString() == "page") {
                out << (r.contains("side") ? r["side"].toString() : "-");
                bFirst = true;
            } else if (r["op"].toString() == "text" && bFirst) {
                out.last() += " " + r["text"].toString();
                bFirst = false;
            }
        }
        return out;
    };
    EXPECT_EQ(pages({"-"}), (QStringList{"- No.1", "- No.9"}));
    // A front-only job's records are those of every job before backs.
    EXPECT_EQ(pages({"--sides", "front", "-"}), (QStringList{"- No.1", "- No.9"}));
    EXPECT_EQ(pages({"--sides", "back", "-"}), (QStringList{"back Back 1", "back Back 9"}));
    // Each front is followed by its back, and both carry the same numbers: No.1 with Back 1, then
    // No.9 with Back 9. Two sheets thus make four pages.
    EXPECT_EQ(pages({"--sides", "duplex-long", "-"}),
              (QStringList{"front No.1", "back Back 1", "front No.9", "back Back 9"}));
    // Page numbers count the pages in printing order and not the sheets. Pages 2 and 3 are the
    // back of the first sheet and the front of the second.
    EXPECT_EQ(pages({"--sides=duplex-short", "--pages", "2-3", "-"}),
              (QStringList{"back Back 1", "front No.9"}));
    // A page past the job's last is refused as any other.
    EXPECT_EQ(RunTool("zarvok-print",
                      {"--profile", strProfile, "--sides", "duplex-long", "--pages", "5", "-"})
                  .nExit,
              2);
    ASSERT_EQ(
        RunTool("zarvok-print", {"--profile", strProfile, "--sides", "duplex-long", Out("d.pdf")})
            .nExit,
        0);
    EXPECT_EQ(PdfPages(Out("d.pdf")), 4);
    const QString strText = PdfText(Out("d.pdf"));
    // The trace was checked above; this confirms the same order in the PDF. The first front comes
    // before its back, and the whole first sheet before the second one, which starts at No.9.
    EXPECT_LT(strText.indexOf("No.1"), strText.indexOf("Back 1"));
    EXPECT_LT(strText.indexOf("Back 8"), strText.indexOf("No.9"));
}

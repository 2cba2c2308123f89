// cmake --install of this build tree into a prefix of its own: the layout, and that what is
// installed works from there.
#include "platform/FrameworkIds.h"
#include "platform/WinApp.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Pixel sizes of the PNG icons. The layout test expects one hicolor directory for each and the
// icon test opens each, so a size added to the install rules has to be added here, or the layout
// test reports a file too many.
const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The names serve twice: as executables in bin and as section 1 manual pages.
const char* const kPrograms[] = {"zarvok", "zarvok-print", "zarvok-profile"};
// The tools whose --help is compared with their manual page; zarvok itself is left out of that
// comparison.
const char* const kTools[] = {"zarvok-print", "zarvok-profile"};
// Every manual page, by its file in share/man.
const char* const kManPages[] = {"man1/zarvok.1.gz", "man1/zarvok-print.1.gz",
                                 "man1/zarvok-profile.1.gz", "man5/zarvok.ini.5.gz"};

// What a child process left behind. nExit stays -1 unless the process ended normally, so a failed
// start, a timeout or a crash cannot pass for exit code 0.
struct CRun {
    int nExit = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and collects both output streams. It blocks the test, and reports
// failure only through nExit, so each caller has to check that itself.
CRun RunProgram(const QString& strProgram, const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(strProgram, args);
    CRun run;
    // A program that cannot be started or runs longer than two minutes returns here with -1 and
    // empty output; QProcess's destructor kills a child that is still running.
    if (!process.waitForFinished(120000))
        return run;
    // exitCode() means nothing after a crash, so a crash is mapped to -1.
    run.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A file that cannot be opened reads as empty, so the caller cannot tell it from an empty file.
QByteArray ReadAll(const QString& strPath) {
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets an installation of its own, since gtest builds a new fixture object per test.
// That is why a test may rename or change the prefix without disturbing the others.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // A prefix that is neither /usr nor /usr/local, so only relative lookups can work.
        m_strPrefix = m_dir.filePath("opt/zarvok");
        // cmake --install copies what is already built and does not build, so the tree has to be
        // complete before these tests run. The --prefix argument overrides the prefix the tree was
        // configured with.
        const CRun run =
            RunProgram(ZARVOK_CMAKE, {"--install", ZARVOK_BUILD_DIR, "--prefix", m_strPrefix});
        // A fatal failure in SetUp keeps the test body from running, so no test judges a
        // half-installed prefix.
        ASSERT_EQ(run.nExit, 0) << run.out.constData() << run.err.constData();
    }

    // Joins strings without looking at the disk; whether the file exists is for the caller to find
    // out.
    QString Path(const QString& strRelative) const { return m_strPrefix + "/" + strRelative; }

    // The desktop entry's [Desktop Entry] keys, localized ones under "Key[ll]".
    QMap<QString, QString> DesktopEntry() const {
        // A missing file gives an empty map and a missing key an empty string, so the comparisons
        // in the tests fail rather than crash. A key given twice keeps its last value.
        QMap<QString, QString> keys;
        const QString strText =
            QString::fromUtf8(ReadAll(Path("share/applications/zarvok.desktop")));
        bool bInGroup = false;
        // Any line opening with '[' is a group header and sets the flag anew, so keys of other
        // groups are passed over. "Name[ja]=X" does not open with '[' and becomes key "Name[ja]",
        // value "X"; the value keeps any further '='.
        for (const QString& strLine : strText.split('\n')) {
            if (strLine.startsWith('['))
                bInGroup = strLine == "[Desktop Entry]";
            else if (bInGroup && strLine.contains('='))
                keys.insert(strLine.section('=', 0, 0), strLine.section('=', 1));
        }
        return keys;
    }

    // Unpacks an installed page to its troff source: "zarvok.ini" with section 5 reads
    // share/man/man5/zarvok.ini.5.gz. The section number fills both places marked %2.%1 and man%1.
    QString ManPage(const QString& strName, int nSection = 1) const {
        const CRun run = RunProgram(
            "gzip", {"-dc", Path(QString("share/man/man%1/%2.%1.gz").arg(nSection).arg(strName))});
        // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value. After a failure the caller goes on with whatever was unpacked.
        EXPECT_EQ(run.nExit, 0) << strName.toStdString() << ": " << run.err.constData();
        return QString::fromUtf8(run.out);
    }

    // The options and commands a manual page explains: the words of its .TP tags.
    QStringList TaggedWords(const QString& strName) const {
        // Troff font switches such as \fB and \fR; left in place, their letters would stick to the
        // words.
        static const QRegularExpression reFont("\\\\f[BIRP]");
        // The lookbehind keeps a match from starting inside a word or after a hyphen, so
        // "--no-net" is one word and does not also yield "no" and "net". The second alternative
        // picks up bare commands such as "get".
        static const QRegularExpression reWord("(?<![\\w-])(--?[a-z][a-z-]*|[a-z]+)");
        const QStringList lines = ManPage(strName).split('\n');
        QStringList words;
        // The bound stops one line short because the tag is the line after .TP; a .TP on the last
        // line has none.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i] != ".TP")
                continue;
            // Cuts off the macro name. ".BR \-h , \-\-help" becomes "\-h , \-\-help", then "-h ,
            // --help" below, and yields the words "-h" and "--help".
            QString strTag = lines[i + 1].section(' ', 1);
            // Troff writes a literal hyphen as \-, which has to become a plain one before reWord
            // can see an option.
            strTag.replace("\\-", "-").remove(reFont);
            for (const auto& match : reWord.globalMatch(strTag))
                words << match.captured(1);
        }
        return words;
    }

    // Holds the prefix and whatever else a test writes, such as packages, and removes it all when
    // the fixture goes.
    QTemporaryDir m_dir;
    // Set by SetUp. A test that moves the prefix must not use Path() afterwards, since this still
    // names the old place.
    QString m_strPrefix;
};

// The two lists are compared whole, so a missing file and an unexpected one both fail.
TEST_F(InstallTest, PutsEveryFileInItsPlaceAndNothingElse) {
    QStringList expected = {
        "bin/zarvok",
        "bin/zarvok-print",
        "bin/zarvok-profile",
        "share/applications/zarvok.desktop",
        "share/doc/zarvok/changelog.gz",
        "share/doc/zarvok/copyright",
        "share/icons/hicolor/scalable/apps/zarvok.svg",
        "share/man/man1/zarvok.1.gz",
        "share/man/man1/zarvok-print.1.gz",
        "share/man/man1/zarvok-profile.1.gz",
        "share/man/man5/zarvok.ini.5.gz",
        "share/metainfo/io.github.zarvok.Zarvok.metainfo.xml",
        "share/zarvok/zarvok.html",
    };
    // arg() replaces both %1 marks at once: 48 gives 48x48.
    for (int nSize : kIconSizes)
        expected << QString("share/icons/hicolor/%1x%1/apps/zarvok.png").arg(nSize);
    QStringList installed;
    // Hidden files are listed too, so a stray dotfile counts as unexpected. Directories are not
    // listed, so an empty one goes unnoticed.
    QDirIterator it(m_strPrefix, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        installed << QDir(m_strPrefix).relativeFilePath(it.next());
    // The iterator returns files in no defined order, so both lists are sorted before they are
    // compared.
    installed.sort();
    expected.sort();
    EXPECT_EQ(installed, expected);
    // The list of names says nothing about permissions, so the execute bit is checked on its own.
    for (const char* pszProgram : kPrograms)
        EXPECT_TRUE(QFileInfo(Path("bin/") + pszProgram).isExecutable()) << pszProgram;
}

// The lookup is called in the test process with the path of the installed program, which does not
// have to be started for it. The expected paths are canonical because the temporary directory may
// lie behind a symbolic link.
TEST_F(InstallTest, TheInstalledProgramFindsItsGuideInShare) {
    EXPECT_EQ(CWinApp::FindHelpFile(Path("bin/zarvok")),
              QFileInfo(Path("share/zarvok/zarvok.html")).canonicalFilePath());
    // The installed guide has to match the source byte for byte.
    EXPECT_EQ(ReadAll(Path("share/zarvok/zarvok.html")),
              ReadAll(ZARVOK_SOURCE_DIR "/src/app/help/zarvok.html"));
    // The lookup follows the program, so a moved prefix still works.
    const QString strMoved = m_dir.filePath("moved");
    // The rename takes the first location away, so a result that still pointed there could not
    // match. It is asserted because the check below means nothing if the prefix stayed put.
    ASSERT_TRUE(QDir().rename(m_strPrefix, strMoved));
    EXPECT_EQ(CWinApp::FindHelpFile(strMoved + "/bin/zarvok"),
              QFileInfo(strMoved + "/share/zarvok/zarvok.html").canonicalFilePath());
}

TEST_F(InstallTest, TheInstalledToolsRunAndPrintTheProjectVersion) {
    for (const char* pszTool : kTools) {
        const CRun run = RunProgram(Path("bin/") + pszTool, {"--version"});
        EXPECT_EQ(run.nExit, 0) << pszTool;
        // The whole output is compared, so an extra line or a missing newline fails as well.
        EXPECT_EQ(run.out, QByteArray(pszTool) + " " ZARVOK_VERSION "\n");
    }
    // The program too, without a window.
    const CRun run = RunProgram(Path("bin/zarvok"), {"--version"});
    EXPECT_EQ(run.nExit, 0);
    EXPECT_EQ(run.out, QByteArray("zarvok " ZARVOK_VERSION "\n"));
}

TEST_F(InstallTest, TheDesktopEntryStartsTheProgramWithItsNameAndIcon) {
    const QMap<QString, QString> keys = DesktopEntry();
    EXPECT_EQ(keys.value("Type"), "Application");
    // A profile opened from the file manager is handed to the program, which opens it.
    EXPECT_EQ(keys.value("Exec"), "zarvok %f");
    EXPECT_EQ(keys.value("Icon"), "zarvok");
    EXPECT_EQ(keys.value("Terminal"), "false");
    EXPECT_EQ(keys.value("Name"), "Zarvok");
    // The Japanese name is the program's own title.
    EXPECT_EQ(keys.value("Name[ja]"), LoadResString(AFX_IDS_APP_TITLE));
    // The wording of the comments is left free; the English one has to be there, and the Japanese
    // one has to mention business cards.
    EXPECT_FALSE(keys.value("Comment").isEmpty());
    EXPECT_TRUE(keys.value("Comment[ja]").contains("名刺"));
    EXPECT_EQ(keys.value("Categories"), "Office;Graphics;");
}

TEST_F(InstallTest, TheIconsAreTheWindowIconAtEverySize) {
    // The scalable icon has to be the very bytes of the resource the program loads under
    // IDR_MAINFRAME.
    EXPECT_EQ(ReadAll(Path("share/icons/hicolor/scalable/apps/zarvok.svg")),
              LoadResData(QString("icons/%1.svg").arg(IDR_MAINFRAME)));
    for (int nSize : kIconSizes) {
        const QImage image(Path(QString("share/icons/hicolor/%1x%1/apps/zarvok.png").arg(nSize)));
        // isNull() covers a missing file as well as one that does not decode. It is fatal because
        // the pixels are read next.
        ASSERT_FALSE(image.isNull()) << nSize;
        EXPECT_EQ(image.size(), QSize(nSize, nSize));
        // The card's white face and the red mark are drawn, not left transparent.
        EXPECT_EQ(image.pixelColor(nSize * 3 / 32, nSize * 16 / 32), QColor(Qt::white)) << nSize;
        EXPECT_EQ(image.pixelColor(nSize * 5 / 32, nSize * 9 / 32), QColor(0xc0, 0, 0)) << nSize;
    }
}

TEST_F(InstallTest, TheMetainfoNamesTheDesktopEntryAndTheTools) {
    const QString strFile = Path("share/metainfo/io.github.zarvok.Zarvok.metainfo.xml");
    QXmlStreamReader xml(ReadAll(strFile));
    QString strId;
    QString strLaunchable;
    QStringList binaries;
    while (!xml.atEnd()) {
        // readNext() also stops at text, comments and end tags, which carry nothing for this test.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // readElementText() moves on to the end tag. Elements match at any depth: the id and the
        // launchable keep the last one found, while the binaries gather in document order.
        if (xml.name() == u"id")
            strId = xml.readElementText();
        else if (xml.name() == u"launchable")
            strLaunchable = xml.readElementText();
        else if (xml.name() == u"binary")
            binaries << xml.readElementText();
    }
    // A parse error ends the loop too, so without this check a broken document would be judged on
    // what came before the break.
    ASSERT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    // The component id has to be the file's own name without ".metainfo.xml".
    EXPECT_EQ(strId + ".metainfo.xml", QFileInfo(strFile).fileName());
    EXPECT_EQ(strLaunchable, "zarvok.desktop");
    EXPECT_TRUE(QFileInfo::exists(Path("share/applications/") + strLaunchable));
    // The order in the document counts as well as the names.
    EXPECT_EQ(binaries, QStringList({"zarvok", "zarvok-print", "zarvok-profile"}));
}

// The software centre's links, pictures and releases: the screenshots are the files kept in
// packaging/screenshots, at their sizes; the newest release is this version, the one the
// changelog the package ships starts with.
TEST_F(InstallTest, TheMetainfoHasAHomepageScreenshotsAndThisRelease) {
    QXmlStreamReader xml(ReadAll(Path("share/metainfo/io.github.zarvok.Zarvok.metainfo.xml")));
    QString strHomepage;
    QStringList releases;
    // A screenshot as the metainfo declares it, to be held against the real picture.
    struct CShot {
        QString strUrl;
        QSize size;
    };
    std::vector<CShot> shots;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Taken before any readElementText(), which moves the reader off the start tag that has
        // the attributes.
        const auto attributes = xml.attributes();
        if (xml.name() == u"url" && attributes.value("type") == u"homepage")
            strHomepage = xml.readElementText();
        else if (xml.name() == u"release")
            releases << attributes.value("version").toString();
        else if (xml.name() == u"image") {
            // A missing or malformed width or height reads as 0, so the comparison with the real
            // picture fails below.
            const QSize size(attributes.value("width").toInt(), attributes.value("height").toInt());
            shots.push_back({xml.readElementText(), size});
        }
    }
    ASSERT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    EXPECT_TRUE(strHomepage.startsWith("https://")) << qPrintable(strHomepage);
    ASSERT_FALSE(releases.isEmpty());
    // front() is the first release in the document, so the newest one has to be listed first.
    EXPECT_EQ(releases.front(), ZARVOK_VERSION);
    // Without a screenshot the loop below would pass without checking anything.
    ASSERT_GE(shots.size(), 1u);
    for (const CShot& shot : shots) {
        // The added slash demands a path below the homepage, not an address that merely begins
        // alike. It also means that the homepage has to be written without a trailing slash.
        EXPECT_TRUE(shot.strUrl.startsWith(strHomepage + "/")) << qPrintable(shot.strUrl);
        // The last part of the link names the file, so a picture renamed in one place only is
        // found here.
        const QString strFile =
            ZARVOK_SOURCE_DIR "/packaging/screenshots/" + QFileInfo(shot.strUrl).fileName();
        const QImage image(strFile);
        ASSERT_FALSE(image.isNull()) << qPrintable(strFile);
        EXPECT_EQ(image.size(), shot.size) << qPrintable(strFile);
    }
    const CRun changelog = RunProgram("gzip", {"-dc", Path("share/doc/zarvok/changelog.gz")});
    ASSERT_EQ(changelog.nExit, 0);
    // A Debian changelog opens with the package name and the version in brackets; the rest of the
    // file is not looked at.
    EXPECT_TRUE(changelog.out.startsWith("zarvok (" ZARVOK_VERSION ") "))
        << changelog.out.left(80).constData();
}

TEST_F(InstallTest, TheValidatorsPassTheDesktopEntryAndTheMetainfo) {
    // One absent tool skips both validations, not just its own.
    if (QString(DESKTOP_FILE_VALIDATE).isEmpty() || QString(APPSTREAMCLI).isEmpty())
        GTEST_SKIP() << "desktop-file-validate or appstreamcli is not installed (scripts/setup)";
    const CRun desktop =
        RunProgram(DESKTOP_FILE_VALIDATE, {Path("share/applications/zarvok.desktop")});
    // The exit code is not enough, since warnings can come with code 0: each line of output has to
    // be blank or a hint.
    EXPECT_EQ(desktop.nExit, 0) << desktop.out.constData();
    // Office;Graphics are both main categories, which it only hints at.
    for (const QByteArray& line : desktop.out.split('\n'))
        EXPECT_TRUE(line.isEmpty() || line.contains(": hint: ")) << line.constData();
    // With --no-net appstreamcli does not try the links, so the result does not depend on the
    // network.
    const CRun appstream =
        RunProgram(APPSTREAMCLI, {"validate", "--no-net",
                                  Path("share/metainfo/io.github.zarvok.Zarvok.metainfo.xml")});
    EXPECT_EQ(appstream.nExit, 0) << appstream.out.constData();
}

TEST_F(InstallTest, TheManualPagesCarryTheVersionAndEveryOptionOfHelp) {
    for (const QString strPage : kPrograms) {
        const QString strText = ManPage(strPage);
        // The title line has the name in capitals with its hyphens escaped, so zarvok-print is
        // looked for as ZARVOK\-PRINT. The empty pair of quotes is the date field.
        EXPECT_TRUE(strText.startsWith(QString(".TH %1 1 \"\" \"Zarvok " ZARVOK_VERSION "\"")
                                           .arg(strPage.toUpper().replace("-", "\\-"))))
            << qPrintable(strText.left(80));
    }
    EXPECT_TRUE(
        ManPage("zarvok.ini", 5)
            .startsWith(".TH ZARVOK.INI 5 \"\" \"Zarvok " ZARVOK_VERSION "\" \"File Formats\""));
    // Like the pattern in TaggedWords but without bare words, since help text is prose and its
    // ordinary words would count as options.
    static const QRegularExpression reOption("(?<![\\w-])(--?[a-z][a-z-]*)");
    for (const char* pszTool : kTools) {
        const CRun help = RunProgram(Path("bin/") + pszTool, {"--help"});
        ASSERT_EQ(help.nExit, 0) << pszTool;
        QStringList options;
        for (const auto& match : reOption.globalMatch(QString::fromUtf8(help.out)))
            options << match.captured(1);
        // An option can stand in both the usage line and the list; one check is enough.
        options.removeDuplicates();
        // A floor, so that empty or unreadable help cannot pass by leaving the loop below nothing
        // to do.
        EXPECT_GE(options.size(), 3) << pszTool;
        const QStringList tagged = TaggedWords(pszTool);
        // The check goes one way: an option in the page that --help does not name is not reported.
        for (const QString& strOption : options)
            EXPECT_TRUE(tagged.contains(strOption))
                << pszTool << ": the manual page does not explain " << qPrintable(strOption);
    }
    // The commands are bare words, which reOption does not collect from the help, so they are
    // listed by hand.
    const QStringList tagged = TaggedWords("zarvok-profile");
    for (const char* pszCommand : {"get", "set", "path"})
        EXPECT_TRUE(tagged.contains(pszCommand)) << pszCommand;
}

TEST_F(InstallTest, TheManualPagesFormatWithoutWarnings) {
    if (QString(MAN_PROGRAM).isEmpty())
        GTEST_SKIP() << "man is not installed";
    // Starts from the inherited environment, so PATH and the like stay; the locale and the width
    // are fixed so that the result does not depend on the user's terminal.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("MANWIDTH", "80");
    for (const QString strPage : kManPages) {
        // With -l man formats the given file instead of searching for an installed page of that
        // name.
        const CRun run = RunProgram(
            MAN_PROGRAM, {"--warnings", "-E", "UTF-8", "-l", Path("share/man/" + strPage)}, env);
        EXPECT_EQ(run.nExit, 0) << qPrintable(strPage);
        // Warnings arrive on the error stream, so any text there fails even when the exit code is
        // 0.
        EXPECT_EQ(run.err, "") << qPrintable(strPage);
        EXPECT_TRUE(run.out.contains("NAME")) << qPrintable(strPage);
    }
}

TEST_F(InstallTest, TheProfileManualPageExplainsEverySectionAndKey) {
    const QString strText = ManPage("zarvok.ini", 5);
    // These are searched for anywhere in the source of the page, not just in headings.
    for (const char* pszSection : {"[Option]", "[CurSetting]", "[PrintMode]", "[Settings]"})
        EXPECT_TRUE(strText.contains(pszSection)) << pszSection;
    // Keys of their own, as tags.
    for (const char* pszKey :
         {"CurTitle",   "CurTitle2", "Column",       "Line",     "Top",     "Left", "Hojosen",
          "CurSetting", "Titles",    "bTransparent", "Width",    "Height",  "Gap",  "GapLR",
          "MaxPage",    "NoCutLine", "CropMarks",    "UnitMode", "Initial", "Max",  "QR",
          "QRText",     "QRxpos",    "QRypos",       "QRSize",   "QRLevel"})
        EXPECT_TRUE(strText.contains(QString(".TP\n.B %1\n").arg(pszKey))) << pszKey;
    // The keys of each item and each decoration line.
    EXPECT_TRUE(strText.contains(".TP\n.I item\n"));
    for (const char* pszSuffix : {"xpos", "ypos", "Font", "FontFace"})
        EXPECT_TRUE(strText.contains(QString(".TP\n.IB item %1\n").arg(pszSuffix))) << pszSuffix;
    // These keys may share a tag line, so a pattern looks for each within one .BI line. The
    // multiline option lets ^ match at each line, and the \b marks keep a longer word from
    // matching.
    for (const char* pszSuffix : {"sx", "sy", "ex", "ey", "Width", "Col"})
        EXPECT_TRUE(
            strText.contains(QRegularExpression(QString("^\\.BI .*\\bLine n %1\\b").arg(pszSuffix),
                                                QRegularExpression::MultilineOption)))
            << pszSuffix;
    // The space after the name keeps a longer name from standing in for a shorter one.
    for (const char* pszItem :
         {"シリアル", "氏名1", "氏名2", "肩書き1", "肩書き2", "住所1", "住所2", "電話", "携帯電話",
          "PHS", "その他1", "その他2", "FAX", "Email", "HomePage"})
        EXPECT_TRUE(strText.contains(QString(".BR %1 ").arg(QString::fromUtf8(pszItem))))
            << pszItem;
    // The program's page points to it.
    EXPECT_TRUE(ManPage("zarvok").contains(".BR zarvok.ini (5)"));
}

// The licence text that LICENSE holds, below its title and copyright line.
QString LicenceText(const QString& strLicense) {
    return strLicense.mid(strLicense.indexOf("Permission is hereby granted")).trimmed();
}

TEST_F(InstallTest, TheLicenceIsMitInTheSourcesTheCopyrightFileAndTheMetainfo) {
    const QString strLicense = QString::fromUtf8(ReadAll(ZARVOK_SOURCE_DIR "/LICENSE"));
    ASSERT_TRUE(strLicense.startsWith("MIT License\n\nCopyright (c) 2026 The Zarvok developers\n"))
        << qPrintable(strLicense.left(80));
    EXPECT_TRUE(strLicense.contains("THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY"));

    // Debian's machine-readable form, with the whole text of LICENSE.
    const QString strCopyright = QString::fromUtf8(ReadAll(Path("share/doc/zarvok/copyright")));
    const QStringList lines = strCopyright.split('\n');
    // Fatal because lines[0] is read next.
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(lines[0],
              "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    EXPECT_TRUE(lines.contains("Files: *"));
    EXPECT_TRUE(lines.contains("Copyright: 2026 The Zarvok developers"));
    // Once in the paragraph for the files and once as the heading of the licence text; the text is
    // therefore read from after the last one.
    EXPECT_EQ(lines.count("License: MIT"), 2);
    const qsizetype nText = lines.lastIndexOf("License: MIT") + 1;
    QStringList text;
    // An empty line ends the paragraph. Blank lines inside the text are written " ." for that
    // reason.
    for (qsizetype i = nText; i < lines.size() && !lines[i].isEmpty(); ++i) {
        ASSERT_TRUE(lines[i].startsWith(' ')) << qPrintable(lines[i]);
        // Undoes the paragraph's indentation: " ." gives an empty line, " Permission" gives
        // "Permission".
        text << (lines[i] == " ." ? QString() : lines[i].mid(1));
    }
    EXPECT_EQ(text.join('\n'), LicenceText(strLicense));

    QXmlStreamReader xml(ReadAll(Path("share/metainfo/io.github.zarvok.Zarvok.metainfo.xml")));
    QString strProjectLicense;
    QString strMetadataLicense;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"project_license")
            strProjectLicense = xml.readElementText();
        else if (xml.name() == u"metadata_license")
            strMetadataLicense = xml.readElementText();
    }
    // The metadata has a licence of its own, which has to be stated but may differ from the
    // project's.
    EXPECT_EQ(strProjectLicense, "MIT");
    EXPECT_FALSE(strMetadataLicense.isEmpty());
}

TEST_F(InstallTest, TheDebianPackageCarriesTheCopyrightFileAndTheProfileManualPage) {
    // cpack is taken from beside the cmake that was used for the build, not from PATH.
    const QString strCpack = QFileInfo(ZARVOK_CMAKE).dir().filePath("cpack");
    const QString strOut = m_dir.filePath("deb-licence");
    // Packs from the build tree's own configuration, not from the prefix that SetUp filled; -B
    // puts the package in the test's temporary directory.
    const CRun cpack = RunProgram(
        strCpack, {"-G", "DEB", "--config", ZARVOK_BUILD_DIR "/CPackConfig.cmake", "-B", strOut});
    ASSERT_EQ(cpack.nExit, 0) << cpack.out.constData() << cpack.err.constData();
    const QStringList debs = QDir(strOut).entryList({"*.deb"}, QDir::Files);
    // Exactly one package, since the steps below take debs[0].
    ASSERT_EQ(debs.size(), 1);
    const QString strDeb = strOut + "/" + debs[0];
    const CRun contents = RunProgram("dpkg-deb", {"-c", strDeb});
    ASSERT_EQ(contents.nExit, 0) << contents.err.constData();
    for (const char* pszPath :
         {"./usr/share/doc/zarvok/copyright", "./usr/share/man/man5/zarvok.ini.5.gz"}) {
        bool bFound = false;
        // Each line of the listing ends with the path. The space before it demands the whole path,
        // not just the end of a longer one.
        for (const QByteArray& line : contents.out.split('\n'))
            bFound = bFound || line.endsWith(QByteArray(" ") + pszPath);
        EXPECT_TRUE(bFound) << pszPath;
    }
    const QString strUnpacked = m_dir.filePath("unpacked");
    // Unpacks the files without installing the package, so no special rights are needed.
    const CRun extract = RunProgram("dpkg-deb", {"-x", strDeb, strUnpacked});
    ASSERT_EQ(extract.nExit, 0) << extract.err.constData();
    EXPECT_EQ(ReadAll(strUnpacked + "/usr/share/doc/zarvok/copyright"),
              ReadAll(Path("share/doc/zarvok/copyright")));
    // Debian keeps the copyright file uncompressed and readable by all.
    const QFileInfo info(strUnpacked + "/usr/share/doc/zarvok/copyright");
    EXPECT_TRUE(info.permissions() & QFileDevice::ReadOther);
}

// The fonts the program draws with are loaded, not linked, so dpkg-shlibdeps cannot find them:
// the package names them itself, and the setup script installs the same ones for the tests.
TEST_F(InstallTest, TheDebianPackageAsksForTheFontsTheProgramDrawsWith) {
    const QString strCpack = QFileInfo(ZARVOK_CMAKE).dir().filePath("cpack");
    const QString strOut = m_dir.filePath("deb");
    const CRun cpack = RunProgram(
        strCpack, {"-G", "DEB", "--config", ZARVOK_BUILD_DIR "/CPackConfig.cmake", "-B", strOut});
    ASSERT_EQ(cpack.nExit, 0) << cpack.out.constData() << cpack.err.constData();
    const QStringList debs = QDir(strOut).entryList({"*.deb"}, QDir::Files);
    ASSERT_EQ(debs.size(), 1);
    // Reads one control field and keeps the bare package names: "a (>= 1), b" gives "a" and "b".
    // Of alternatives such as "a | b" it keeps the first.
    auto field = [&](const char* pszField) {
        const CRun run = RunProgram("dpkg-deb", {"-f", strOut + "/" + debs[0], pszField});
        EXPECT_EQ(run.nExit, 0) << run.err.constData();
        QStringList packages;
        for (const QString& str : QString::fromUtf8(run.out).split(',', Qt::SkipEmptyParts))
            packages << str.trimmed().section(' ', 0, 0);
        return packages;
    };
    const QStringList depends = field("Depends");
    const QStringList recommends = field("Recommends");
    // The mapped faces are needed; the faces for what they lack (𠮷, emoji) are recommended.
    for (const char* pszFont : {"fonts-ipafont-gothic", "fonts-ipafont-mincho"})
        EXPECT_TRUE(depends.contains(pszFont)) << pszFont;
    for (const char* pszFont : {"fonts-noto-cjk", "fonts-noto-color-emoji"})
        EXPECT_TRUE(recommends.contains(pszFont)) << pszFont;
    const QString strSetup = QString::fromUtf8(ReadAll(ZARVOK_SOURCE_DIR "/scripts/setup"));
    for (const QString& strPackage : depends + recommends) {
        // Other dependencies are not expected in the script under these names.
        if (!strPackage.startsWith("fonts-"))
            continue;
        // White space on both sides demands the whole name, so a longer package name that begins
        // alike does not count.
        EXPECT_TRUE(strSetup.contains(QRegularExpression("\\s" + strPackage + "\\s")))
            << qPrintable(strPackage) << " is not in scripts/setup";
    }
}

} // namespace

// cmake --install of this build tree into a prefix of its own: the layout, and that what is
// installed works from there.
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

const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
const char* const kPrograms[] = {"zarvok", "zarvok-print", "zarvok-profile"};
const char* const kTools[] = {"zarvok-print", "zarvok-profile"};

struct CRun {
    int nExit = -1;
    QByteArray out;
    QByteArray err;
};

CRun RunProgram(const QString& strProgram, const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(strProgram, args);
    CRun run;
    if (!process.waitForFinished(120000))
        return run;
    run.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray ReadAll(const QString& strPath) {
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // A prefix that is neither /usr nor /usr/local, so only relative lookups can work.
        m_strPrefix = m_dir.filePath("opt/zarvok");
        const CRun run =
            RunProgram(ZARVOK_CMAKE, {"--install", ZARVOK_BUILD_DIR, "--prefix", m_strPrefix});
        ASSERT_EQ(run.nExit, 0) << run.out.constData() << run.err.constData();
    }

    QString Path(const QString& strRelative) const { return m_strPrefix + "/" + strRelative; }

    // The desktop entry's [Desktop Entry] keys, localized ones under "Key[ll]".
    QMap<QString, QString> DesktopEntry() const {
        QMap<QString, QString> keys;
        const QString strText =
            QString::fromUtf8(ReadAll(Path("share/applications/zarvok.desktop")));
        bool bInGroup = false;
        for (const QString& strLine : strText.split('\n')) {
            if (strLine.startsWith('['))
                bInGroup = strLine == "[Desktop Entry]";
            else if (bInGroup && strLine.contains('='))
                keys.insert(strLine.section('=', 0, 0), strLine.section('=', 1));
        }
        return keys;
    }

    QString ManPage(const QString& strName) const {
        const CRun run = RunProgram("gzip", {"-dc", Path("share/man/man1/" + strName + ".1.gz")});
        EXPECT_EQ(run.nExit, 0) << strName.toStdString() << ": " << run.err.constData();
        return QString::fromUtf8(run.out);
    }

    // The options and commands a manual page explains: the words of its .TP tags.
    QStringList TaggedWords(const QString& strName) const {
        static const QRegularExpression reFont("\\\\f[BIRP]");
        static const QRegularExpression reWord("(?<![\\w-])(--?[a-z][a-z-]*|[a-z]+)");
        const QStringList lines = ManPage(strName).split('\n');
        QStringList words;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i] != ".TP")
                continue;
            QString strTag = lines[i + 1].section(' ', 1);
            strTag.replace("\\-", "-").remove(reFont);
            for (const auto& match : reWord.globalMatch(strTag))
                words << match.captured(1);
        }
        return words;
    }

    QTemporaryDir m_dir;
    QString m_strPrefix;
};

TEST_F(InstallTest, PutsEveryFileInItsPlaceAndNothingElse) {
    QStringList expected = {
        "bin/zarvok",
        "bin/zarvok-print",
        "bin/zarvok-profile",
        "share/applications/zarvok.desktop",
        "share/icons/hicolor/scalable/apps/zarvok.svg",
        "share/man/man1/zarvok.1.gz",
        "share/man/man1/zarvok-print.1.gz",
        "share/man/man1/zarvok-profile.1.gz",
        "share/metainfo/io.github.zarvok.Zarvok.metainfo.xml",
        "share/zarvok/zarvok.html",
    };
    for (int nSize : kIconSizes)
        expected << QString("share/icons/hicolor/%1x%1/apps/zarvok.png").arg(nSize);
    QStringList installed;
    QDirIterator it(m_strPrefix, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        installed << QDir(m_strPrefix).relativeFilePath(it.next());
    installed.sort();
    expected.sort();
    EXPECT_EQ(installed, expected);
    for (const char* pszProgram : kPrograms)
        EXPECT_TRUE(QFileInfo(Path("bin/") + pszProgram).isExecutable()) << pszProgram;
}

TEST_F(InstallTest, TheInstalledProgramFindsItsGuideInShare) {
    EXPECT_EQ(CWinApp::FindHelpFile(Path("bin/zarvok")),
              QFileInfo(Path("share/zarvok/zarvok.html")).canonicalFilePath());
    EXPECT_EQ(ReadAll(Path("share/zarvok/zarvok.html")),
              ReadAll(ZARVOK_SOURCE_DIR "/src/app/help/zarvok.html"));
    // The lookup follows the program, so a moved prefix still works.
    const QString strMoved = m_dir.filePath("moved");
    ASSERT_TRUE(QDir().rename(m_strPrefix, strMoved));
    EXPECT_EQ(CWinApp::FindHelpFile(strMoved + "/bin/zarvok"),
              QFileInfo(strMoved + "/share/zarvok/zarvok.html").canonicalFilePath());
}

TEST_F(InstallTest, TheInstalledToolsRunAndPrintTheProjectVersion) {
    for (const char* pszTool : kTools) {
        const CRun run = RunProgram(Path("bin/") + pszTool, {"--version"});
        EXPECT_EQ(run.nExit, 0) << pszTool;
        EXPECT_EQ(run.out, QByteArray(pszTool) + " " ZARVOK_VERSION "\n");
    }
}

TEST_F(InstallTest, TheDesktopEntryStartsTheProgramWithItsNameAndIcon) {
    const QMap<QString, QString> keys = DesktopEntry();
    EXPECT_EQ(keys.value("Type"), "Application");
    EXPECT_EQ(keys.value("Exec"), "zarvok");
    EXPECT_EQ(keys.value("Icon"), "zarvok");
    EXPECT_EQ(keys.value("Terminal"), "false");
    EXPECT_EQ(keys.value("Name"), "Zarvok");
    // The Japanese name is the program's own title.
    EXPECT_EQ(keys.value("Name[ja]"), LoadResString(AFX_IDS_APP_TITLE));
    EXPECT_FALSE(keys.value("Comment").isEmpty());
    EXPECT_TRUE(keys.value("Comment[ja]").contains("名刺"));
    EXPECT_EQ(keys.value("Categories"), "Office;Graphics;");
}

TEST_F(InstallTest, TheIconsAreTheWindowIconAtEverySize) {
    EXPECT_EQ(ReadAll(Path("share/icons/hicolor/scalable/apps/zarvok.svg")),
              LoadResData(QString("icons/%1.svg").arg(IDR_MAINFRAME)));
    for (int nSize : kIconSizes) {
        const QImage image(Path(QString("share/icons/hicolor/%1x%1/apps/zarvok.png").arg(nSize)));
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
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"id")
            strId = xml.readElementText();
        else if (xml.name() == u"launchable")
            strLaunchable = xml.readElementText();
        else if (xml.name() == u"binary")
            binaries << xml.readElementText();
    }
    ASSERT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    EXPECT_EQ(strId + ".metainfo.xml", QFileInfo(strFile).fileName());
    EXPECT_EQ(strLaunchable, "zarvok.desktop");
    EXPECT_TRUE(QFileInfo::exists(Path("share/applications/") + strLaunchable));
    EXPECT_EQ(binaries, QStringList({"zarvok", "zarvok-print", "zarvok-profile"}));
}

TEST_F(InstallTest, TheValidatorsPassTheDesktopEntryAndTheMetainfo) {
    if (QString(DESKTOP_FILE_VALIDATE).isEmpty() || QString(APPSTREAMCLI).isEmpty())
        GTEST_SKIP() << "desktop-file-validate or appstreamcli is not installed (scripts/setup)";
    const CRun desktop =
        RunProgram(DESKTOP_FILE_VALIDATE, {Path("share/applications/zarvok.desktop")});
    EXPECT_EQ(desktop.nExit, 0) << desktop.out.constData();
    // Office;Graphics are both main categories, which it only hints at.
    for (const QByteArray& line : desktop.out.split('\n'))
        EXPECT_TRUE(line.isEmpty() || line.contains(": hint: ")) << line.constData();
    const CRun appstream =
        RunProgram(APPSTREAMCLI, {"validate", "--no-net",
                                  Path("share/metainfo/io.github.zarvok.Zarvok.metainfo.xml")});
    EXPECT_EQ(appstream.nExit, 0) << appstream.out.constData();
}

TEST_F(InstallTest, TheManualPagesCarryTheVersionAndEveryOptionOfHelp) {
    for (const QString strPage : kPrograms) {
        const QString strText = ManPage(strPage);
        EXPECT_TRUE(strText.startsWith(QString(".TH %1 1 \"\" \"Zarvok " ZARVOK_VERSION "\"")
                                           .arg(strPage.toUpper().replace("-", "\\-"))))
            << qPrintable(strText.left(80));
    }
    static const QRegularExpression reOption("(?<![\\w-])(--?[a-z][a-z-]*)");
    for (const char* pszTool : kTools) {
        const CRun help = RunProgram(Path("bin/") + pszTool, {"--help"});
        ASSERT_EQ(help.nExit, 0) << pszTool;
        QStringList options;
        for (const auto& match : reOption.globalMatch(QString::fromUtf8(help.out)))
            options << match.captured(1);
        options.removeDuplicates();
        EXPECT_GE(options.size(), 3) << pszTool;
        const QStringList tagged = TaggedWords(pszTool);
        for (const QString& strOption : options)
            EXPECT_TRUE(tagged.contains(strOption))
                << pszTool << ": the manual page does not explain " << qPrintable(strOption);
    }
    const QStringList tagged = TaggedWords("zarvok-profile");
    for (const char* pszCommand : {"get", "set", "path"})
        EXPECT_TRUE(tagged.contains(pszCommand)) << pszCommand;
}

TEST_F(InstallTest, TheManualPagesFormatWithoutWarnings) {
    if (QString(MAN_PROGRAM).isEmpty())
        GTEST_SKIP() << "man is not installed";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("MANWIDTH", "80");
    for (const QString strPage : kPrograms) {
        const CRun run = RunProgram(
            MAN_PROGRAM,
            {"--warnings", "-E", "UTF-8", "-l", Path("share/man/man1/" + strPage + ".1.gz")}, env);
        EXPECT_EQ(run.nExit, 0) << qPrintable(strPage);
        EXPECT_EQ(run.err, "") << qPrintable(strPage);
        EXPECT_TRUE(run.out.contains("NAME")) << qPrintable(strPage);
    }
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
        if (!strPackage.startsWith("fonts-"))
            continue;
        EXPECT_TRUE(strSetup.contains(QRegularExpression("\\s" + strPackage + "\\s")))
            << qPrintable(strPackage) << " is not in scripts/setup";
    }
}

} // namespace

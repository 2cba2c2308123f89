// The batch tools, run as a user runs them.
#include "TempProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct CRun {
    int nExit = -1;
    QByteArray out;
    QByteArray err;
};

CRun RunTool(const QString& strTool, const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(ZARVOK_BIN_DIR) + "/" + strTool, args);
    EXPECT_TRUE(process.waitForFinished(120000)) << strTool.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

QString PdfText(const QString& strPdf) {
    QProcess process;
    process.start("pdftotext", {"-layout", strPdf, "-"});
    process.waitForFinished(60000);
    // pdftotext gives ～ back as 〜 with these fonts.
    return QString::fromUtf8(process.readAllStandardOutput()).replace(QChar(0x301C), QChar(0xFF5E));
}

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
    void Design() {
        m_profile.Set("Default", "シリアル", "No.%i");
        m_profile.Set("Default", "シリアルxpos", "20");
        m_profile.Set("Default", "シリアルypos", "180");
        m_profile.Set("Default", "氏名1", "山田 太郎");
        m_profile.Set("Default", "氏名1xpos", "40");
        m_profile.Set("Default", "氏名1ypos", "60");
        m_profile.Set("Default", "氏名1Font", "-24 0 0 0 700 0 0 0 128 0 0 0 17 255");
        m_profile.Set("Default", "氏名1FontFace", "ＭＳ 明朝");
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
    EXPECT_TRUE(strText.contains("No.1") && strText.contains("No.16"));
    EXPECT_FALSE(strText.contains("No.17"));
    const QStringList pages = strText.split('\f');
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[1].contains("No.9") && !pages[1].contains("No.8"));
}

TEST_F(ToolsTest, DefaultProfileAndDefaultSheet) {
    // No --profile: the program's own profile under XDG_CONFIG_HOME, here absent.
    QFile::remove(m_profile.Path());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", m_profile.Dir());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZARVOK_BIN_DIR) + "/zarvok-print", {"-"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1 + 4 * 2 + 2 * 2);
    EXPECT_EQ(lines[0], R"({"op":"page","n":1})");
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object()["x2"].toInt(), 756);
    EXPECT_FALSE(QFile::exists(m_profile.Path())) << "rendering writes nothing";
}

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
    EXPECT_EQ(run.out.count("\"op\":\"text\""), 3) << "one card";
    EXPECT_GT(run.out.count("\"style\":\"dot\""), 10) << "over the guide grid";
}

TEST_F(ToolsTest, BadArgumentsExitTwo) {
    Design();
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
    };
    for (const QStringList& args : cases) {
        const CRun run = RunTool("zarvok-print", QStringList{"--profile", m_profile.Path()} + args);
        EXPECT_EQ(run.nExit, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("zarvok-print: ")) << args.join(' ').toStdString();
    }
    EXPECT_EQ(RunTool("zarvok-profile", {"frob"}).nExit, 2);
    EXPECT_EQ(RunTool("zarvok-profile", {"get", "only-section"}).nExit, 2);
    EXPECT_EQ(RunTool("zarvok-profile", {"set", "a", "b"}).nExit, 2);
    EXPECT_EQ(RunTool("zarvok-profile", {"--what"}).nExit, 2);
}

// The top-left ink of a page: the first dark column and row.
QPoint InkCorner(const QImage& image) {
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
    m_profile.Set("Default", "MaxPage", "1");
    const QStringList base{"--profile", m_profile.Path(), "--dpi", "254"};
    ASSERT_EQ(RunTool("zarvok-print", base + QStringList{Out("plain.png")}).nExit, 0);
    // 10 mm and 5 mm are 100 and 50 pixels at 254 dpi.
    ASSERT_EQ(
        RunTool("zarvok-print", base + QStringList{"--offset", "10,5", Out("moved.png")}).nExit, 0);
    const QImage plain(Out("plain.png"));
    const QImage moved(Out("moved.png"));
    ASSERT_EQ(plain.size(), moved.size());
    const QPoint ptPlain = InkCorner(plain);
    ASSERT_GE(ptPlain.x(), 0);
    EXPECT_EQ(InkCorner(moved), ptPlain + QPoint(100, 50));
    // The trace is in the view's units, whatever the printer.
    const CRun a = RunTool("zarvok-print", QStringList{"--profile", m_profile.Path(), "-"});
    const CRun b = RunTool("zarvok-print",
                           QStringList{"--profile", m_profile.Path(), "--offset", "10,5", "-"});
    EXPECT_EQ(a.out, b.out);
}

TEST_F(ToolsTest, HelpAndVersion) {
    for (const char* pszTool : {"zarvok-print", "zarvok-profile"}) {
        const CRun help = RunTool(pszTool, {"--help"});
        EXPECT_EQ(help.nExit, 0);
        EXPECT_TRUE(help.out.startsWith("Usage: ")) << pszTool;
        const CRun version = RunTool(pszTool, {"--version"});
        EXPECT_EQ(version.nExit, 0);
        EXPECT_TRUE(version.out.startsWith(pszTool));
    }
}

TEST_F(ToolsTest, FilesThatCannotBeReadOrWrittenExitOne) {
    Design();
    const CRun missing = RunTool("zarvok-print", {"--profile", Out("nope.ini"), "-"});
    EXPECT_EQ(missing.nExit, 1);
    EXPECT_TRUE(missing.err.contains("nope.ini"));
    const CRun dir = RunTool("zarvok-print", {"--profile", m_profile.Dir(), "-"});
    EXPECT_EQ(dir.nExit, 1) << "a directory is not a profile";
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
    const QByteArray longValue(1 << 20, 'x');
    static const char kNul[] = "NUL=a\0b\r\n";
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
    for (const QByteArray& prefix : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        QByteArray bytes = prefix + body;
        if (!prefix.isEmpty()) {
            bytes.replace("\x93\x8C\x8B\x9E", QString::fromUtf8("東京").toUtf8())
                .replace("\x93\x64\x98\x62", QString::fromUtf8("電話").toUtf8())
                .replace("\x8F\x5A\x8F\x8A", QString::fromUtf8("住所").toUtf8());
        }
        m_profile.WriteBytes(bytes);
        const CRun run = RunTool("zarvok-print", {"--profile", m_profile.Path(), "-"});
        ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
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
    while (big.size() < 20 * 1024 * 1024)
        big += filler;
    m_profile.WriteBytes(big);
    const CRun run = RunTool("zarvok-print", {"--profile", m_profile.Path(), Out("big.pdf")});
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    EXPECT_TRUE(PdfText(Out("big.pdf")).contains("No.1"));
}

TEST_F(ToolsTest, ProfileToolReadsAndWritesLikeTheProgram) {
    const QString strPath = Out("p.ini");
    ASSERT_EQ(
        RunTool("zarvok-profile", {"--profile", strPath, "set", "名刺", "氏名1", "髙橋 ①"}).nExit,
        0);
    const CRun get = RunTool("zarvok-profile", {"--profile", strPath, "get", "名刺", "氏名1"});
    EXPECT_EQ(get.nExit, 0);
    EXPECT_EQ(QString::fromUtf8(get.out), "髙橋 ①\n");
    EXPECT_EQ(RunTool("zarvok-profile", {"--profile", strPath, "get", "名刺", "none", "dflt"}).out,
              "dflt\n");
    EXPECT_EQ(RunTool("zarvok-profile", {"--profile", strPath, "path"}).out,
              strPath.toUtf8() + "\n");
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().startsWith("\xEF\xBB\xBF")) << "CP932 holds these characters";
    const CRun bad =
        RunTool("zarvok-profile", {"--profile", strPath, "set", "A", "B", "two\nlines"});
    EXPECT_EQ(bad.nExit, 1);
    EXPECT_FALSE(bad.err.isEmpty());
}

} // namespace

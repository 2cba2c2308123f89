// The tools under load: many of them writing one profile at once while others render it, and a
// print job of ten thousand pages.
#include "TempProfile.h"
#include "settings/Cp932.h"
#include "settings/ProfileStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString Tool(const char* pszTool) {
    return QStringLiteral(ZARVOK_BIN_DIR) + "/" + pszTool;
}

QString PdfText(const QString& strPdf, int nPage) {
    QProcess process;
    process.start("pdftotext", {"-f", QString::number(nPage), "-l", QString::number(nPage),
                                "-layout", strPdf, "-"});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Shell loops of zarvok-profile set, each on keys of its own, while zarvok-print renders the
// same profile again and again: every write is there, and every render saw a whole file.
TEST(ToolsLoad, ToolsWritingOneProfileAtOnceLoseNothing) {
    CTempProfile profile;
    profile.Set("Default", u"シリアル"_s, "No.%i");
    profile.Set("Default", "Initial", "1");
    profile.Set("Default", "Max", "9999");
    constexpr int kWriters = 4;
    constexpr int kWrites = 100;
    constexpr int kRenders = 15;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < kWriters; ++w) {
        auto pProcess = std::make_unique<QProcess>();
        // Writer 1 writes its keys into a section of its own, in Japanese.
        const QString strSection = w == 1 ? u"営業部"_s : u"Default"_s;
        pProcess->start("sh", {"-c",
                               QString("i=0; while [ $i -lt %1 ]; do \"$0\" --profile \"$1\" set "
                                       "\"$2\" w%2k$i \"値$i\" || exit 1; i=$((i+1)); done")
                                   .arg(kWrites)
                                   .arg(w),
                               Tool("zarvok-profile"), profile.Path(), strSection});
        processes.push_back(std::move(pProcess));
    }
    int nRendered = 0;
    for (int r = 0; r < kRenders; ++r) {
        QProcess render;
        render.start(Tool("zarvok-print"), {"--profile", profile.Path(), "-"});
        ASSERT_TRUE(render.waitForFinished(120000));
        EXPECT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
        const QByteArray trace = render.readAllStandardOutput();
        EXPECT_TRUE(trace.startsWith(R"({"op":"page","n":1})"));
        nRendered += trace.contains(R"("text":"No.8")");
    }
    for (auto& pProcess : processes) {
        ASSERT_TRUE(pProcess->waitForFinished(300000));
        EXPECT_EQ(pProcess->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(pProcess->exitCode(), 0) << pProcess->readAllStandardError().toStdString();
    }
    EXPECT_EQ(nRendered, kRenders);

    CProfileStore fresh(profile.Path());
    for (int w = 0; w < kWriters; ++w) {
        const QString strSection = w == 1 ? u"営業部"_s : u"Default"_s;
        for (int i = 0; i < kWrites; ++i) {
            ASSERT_EQ(fresh.GetProfileString(strSection, QString("w%1k%2").arg(w).arg(i), ""),
                      QString(u"値%1"_s).arg(i))
                << w << " " << i;
        }
    }
    EXPECT_EQ(fresh.GetProfileString("Default", u"シリアル"_s, ""), "No.%i");
    EXPECT_TRUE(QDir(profile.Dir()).entryList({".zarvok.ini.*"}, QDir::Hidden).isEmpty());
    std::printf("[ writes   ] %d tool writes from %d processes during %d renders, every one "
                "there\n",
                kWriters * kWrites, kWriters, kRenders);
}

// Ten thousand pages in one PDF: the job completes, with every page and the serial numbers
// running on across pages until Max (32767, on page 4096), the pages after it without numbers.
TEST(ToolsLoad, TenThousandPagesToPdf) {
    CTempProfile profile;
    profile.WriteBytes("[Option]\r\nCurTitle=Default\r\n[Default]\r\n" +
                       Cp932::Encode(u"シリアル=No.%i\r\nシリアルxpos=20\r\n氏名1=山田 太郎\r\n"
                                     u"氏名1ypos=60\r\n"_s) +
                       "Initial=1\r\nMax=32767\r\nMaxPage=10000\r\n");
    const QString strPdf = profile.Dir() + "/cards.pdf";
    QProcess print;
    print.start(Tool("zarvok-print"), {"--profile", profile.Path(), strPdf});
    ASSERT_TRUE(print.waitForFinished(1200000));
    ASSERT_EQ(print.exitCode(), 0) << print.readAllStandardError().toStdString();

    QProcess info;
    info.start("pdfinfo", {strPdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    const auto match = QRegularExpression("Pages:\\s+(\\d+)")
                           .match(QString::fromUtf8(info.readAllStandardOutput()));
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(match.captured(1).toInt(), 10000);

    const QString strFirst = PdfText(strPdf, 1);
    EXPECT_TRUE(strFirst.contains("No.1 ") || strFirst.contains("No.1\n"))
        << strFirst.toStdString();
    EXPECT_TRUE(strFirst.contains("No.8"));
    EXPECT_TRUE(strFirst.contains(u"山田 太郎"_s));
    const QString strLastNumbered = PdfText(strPdf, 4096);
    EXPECT_TRUE(strLastNumbered.contains("No.32761"));
    EXPECT_TRUE(strLastNumbered.contains("No.32767"));
    EXPECT_FALSE(strLastNumbered.contains("No.32768"));
    const QString strLast = PdfText(strPdf, 10000);
    EXPECT_FALSE(strLast.contains("No."));
    EXPECT_FALSE(strLast.contains(u"山田"_s)) << "a card without a number stays blank";
}

} // namespace

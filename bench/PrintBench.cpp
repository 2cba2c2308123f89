// zarvok-print to PDF: pages per second and peak memory by page count (100, 1000 and 10,000
// pages: memory stays flat), the first page of the largest grid against an ordinary one, a
// business-card job to PDF against the same job to the trace, the job with a logo, a QR code
// or both on every card against the job without, and a merged list against fixed cards. PNG and
// SVG pages and a long PDF on every core against one, and the PNG pages' compression against
// Qt's default.
#include "BenchProfile.h"
#include "gdi/PageDevice.h"
#include "settings/PictureFolder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// POSIX leaves this declaration to the program. The child is given the same environment as the
// benchmark.
extern char** environ;

namespace {

// The outcome of one child process. bOk stays false and the figures stay 0 when it could not be
// started or waited for.
struct CResult {
    bool bOk = false;
    double dSeconds = 0;
    double dPeakMiB = 0;
};

// zarvok-print with the options given; nCores > 0 runs it on the first nCores processors only.
CResult RunPrint(const QString& strProfile, const QString& strOut, const QString& strPages,
                 const QString& strPaper = QString(), const QStringList& more = {},
                 int nCores = 0) {
    std::vector<QByteArray> args = {ZARVOK_PRINT, "--profile", strProfile.toUtf8(), "--pages",
                                    strPages.toUtf8()};
    if (!strPaper.isEmpty()) {
        args.push_back("--paper");
        args.push_back(strPaper.toUtf8());
    }
    for (const QString& str : more)
        args.push_back(str.toUtf8());
    args.push_back(strOut.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    CResult result;
    // The child inherits the processors it may run on.
    cpu_set_t setOld;
    CPU_ZERO(&setOld);
    sched_getaffinity(0, sizeof(setOld), &setOld);
    if (nCores > 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int nCpu = 0, nTaken = 0; nCpu < CPU_SETSIZE && nTaken < nCores; ++nCpu) {
            if (CPU_ISSET(nCpu, &setOld)) {
                CPU_SET(nCpu, &set);
                ++nTaken;
            }
        }
        sched_setaffinity(0, sizeof(set), &set);
    }
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int nSpawned = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    sched_setaffinity(0, sizeof(setOld), &setOld);
    if (nSpawned != 0)
        return result;
    int nStatus = 0;
    rusage usage{};
    if (wait4(pid, &nStatus, 0, &usage) != pid)
        return result;
    result.dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    result.dPeakMiB = usage.ru_maxrss / 1024.0;
    result.bOk = WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
    return result;
}

void BM_PrintPdf(benchmark::State& state) {
    QTemporaryDir dir;
    const int nPages = int(state.range(0));
    const QString strProfile = dir.path() + "/p.ini";
    // MaxPage is set to the same count as the page range asked for below, so the range 1-nPages
    // ends at the profile's last page.
    WriteBenchProfile(strProfile, 100, 2, 4, nPages);
    CResult result;
    for (auto _ : state) {
        result = RunPrint(strProfile, dir.path() + "/out.pdf", QString("1-%1").arg(nPages));
        if (!result.bOk)
            state.SkipWithError("zarvok-print failed");
    }
    state.counters["pages_per_s"] = nPages / result.dSeconds;
    state.counters["peak_MiB"] = result.dPeakMiB;
}
// One iteration per page count, since the counters show only the last result.
BENCHMARK(BM_PrintPdf)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FirstPageOfGrid(benchmark::State& state) {
    QTemporaryDir dir;
    const int nCells = int(state.range(0));
    const QString strProfile = dir.path() + "/p.ini";
    // 0 stands for the ordinary sheet of 2 x 4 cards; another value is used for both columns and
    // lines.
    WriteBenchProfile(strProfile, 2, nCells == 0 ? 2 : nCells, nCells == 0 ? 4 : nCells, 1);
    CResult result;
    for (auto _ : state) {
        result = RunPrint(strProfile, dir.path() + "/out.pdf", "1");
        if (!result.bOk)
            state.SkipWithError("zarvok-print failed");
    }
    // This is the last of the three runs, while the benchmark's own time is their mean.
    state.counters["seconds"] = result.dSeconds;
}
BENCHMARK(BM_FirstPageOfGrid)->Arg(0)->Arg(32767)->Iterations(3)->Unit(benchmark::kMillisecond);

// A business card as a company orders it: Letter, 2 x 5 cards, nine texts (the name larger and
// in Mincho), a rule and the serial number (UTF-8 behind a byte-order mark).
bool WriteCardJob(const QString& strPath, int nPages, const QString& strMore = QString()) {
    const char* const pszCard = R"(
Width=350
Height=200
Gap=0
GapLR=0
NoCutLine=1
シリアル=No. %i
Initial=1
Max=1000000
シリアルxpos=220
シリアルypos=177
肩書き1=株式会社サンプル 営業部 部長
肩書き1xpos=24
肩書き1ypos=16
氏名1=山田 太郎
氏名1xpos=24
氏名1ypos=40
氏名1Font=-28 0 0 0 400 0 0 0 128 0 0 0 49 0
氏名1FontFace=IPAMincho
住所1=〒100-0005 東京都千代田区丸の内1-1-1
住所1xpos=24
住所1ypos=91
住所2=サンプルビル 12階
住所2xpos=24
住所2ypos=106
電話=TEL 03-1234-5678
電話xpos=24
電話ypos=126
FAX=FAX 03-1234-5679
FAXxpos=177
FAXypos=126
Email=taro.yamada@example.co.jp
Emailxpos=24
Emailypos=142
HomePage=https://www.example.co.jp/
HomePagexpos=24
HomePageypos=157
Line1sx=24
Line1sy=80
Line1ex=327
Line1ey=80
Line1Width=1
)";
    QString str =
        QStringLiteral("\uFEFF[Option]\nColumn=2\nLine=5\nTop=55\nLeft=70\n\n[Default]\n");
    str += QStringLiteral("MaxPage=%1").arg(nPages) + QString::fromUtf8(pszCard) + strMore;
    for (const char* pszItem :
         {"肩書き1", "住所1", "住所2", "電話", "FAX", "Email", "HomePage", "シリアル"}) {
        const QString strItem = QString::fromUtf8(pszItem);
        str += strItem + "Font=-13 0 0 0 400 0 0 0 128 0 0 0 49 0\n" + strItem +
               "FontFace=IPAGothic\n";
    }
    QFile file(strPath);
    const QByteArray bytes = str.toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The same 1,000 pages to PDF and to the trace, alternating; pdf_per_trace is the ratio of the
// faster of each.
void BM_PdfPerTrace(benchmark::State& state) {
    QTemporaryDir dir;
    const int nPages = int(state.range(0));
    const QString strProfile = dir.path() + "/cards.ini";
    if (!WriteCardJob(strProfile, nPages)) {
        state.SkipWithError("cannot write the profile");
        return;
    }
    const QString strPages = QString("1-%1").arg(nPages);
    double dPdf = 0;
    double dTrace = 0;
    double dPeakMiB = 0;
    for (auto _ : state) {
        // The two runs differ only in the output's name. They go back to back in each iteration,
        // so that a slow spell of the machine is likely to touch both and not just one side of the
        // ratio.
        const CResult trace = RunPrint(strProfile, dir.path() + "/out.jsonl", strPages, "Letter");
        const CResult pdf = RunPrint(strProfile, dir.path() + "/out.pdf", strPages, "Letter");
        if (!trace.bOk || !pdf.bOk) {
            state.SkipWithError("zarvok-print failed");
            return;
        }
        // 0 means no run yet, so the first time is taken as it is. After that the smaller one
        // stays: 2.0, 1.8 and 1.9 s give 1.8.
        dTrace = dTrace == 0 ? trace.dSeconds : std::min(dTrace, trace.dSeconds);
        dPdf = dPdf == 0 ? pdf.dSeconds : std::min(dPdf, pdf.dSeconds);
        // The peak keeps the largest run, unlike the times, so growth in any one run shows.
        dPeakMiB = std::max(dPeakMiB, pdf.dPeakMiB);
    }
    state.counters["pdf_s"] = dPdf;
    state.counters["trace_s"] = dTrace;
    state.counters["pdf_per_trace"] = dPdf / dTrace;
    state.counters["pdf_peak_MiB"] = dPeakMiB;
}
BENCHMARK(BM_PdfPerTrace)->Arg(1000)->Iterations(3)->Unit(benchmark::kSecond);

// A company logo, 600 x 300 pixels (PNG) or its vector form (SVG), copied into the job's picture
// folder and named as Picture1 at the card's top right.
bool AddLogo(const QString& strProfile, bool bSvg) {
    QByteArray bytes;
    if (bSvg) {
        bytes = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 600 300\">"
                "<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#036\"/>"
                "<stop offset=\"1\" stop-color=\"#09c\"/></linearGradient>"
                "<rect width=\"600\" height=\"300\" rx=\"40\" fill=\"url(#g)\"/>"
                "<circle cx=\"150\" cy=\"150\" r=\"100\" fill=\"#fff\"/></svg>";
    } else {
        QImage image(600, 300, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 600, 0);
        gradient.setColorAt(0, QColor(0, 51, 102));
        gradient.setColorAt(1, QColor(0, 153, 204));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(gradient);
        painter.drawRoundedRect(0, 0, 600, 300, 40, 40);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(150, 150), 100, 100);
        painter.end();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    QString strName;
    if (CPictureFolder(QFile::encodeName(strProfile))
            .Add(bytes, bSvg ? QStringLiteral("svg") : QStringLiteral("png"), &strName) !=
        CPictureFolder::EResult::Ok)
        return false;
    QFile file(strProfile);
    const QByteArray keys = "Picture1=" + strName.toUtf8() +
                            "\nPicture1xpos=250\nPicture1ypos=10\nPicture1Width=80\n"
                            "Picture1Height=40\n";
    return file.open(QIODevice::Append) && file.write(keys) == keys.size();
}

constexpr int kRatioPages = 1000;

// Prints the plain job and the job with more on its cards in turn, each iteration; the counters
// give the faster of each (plain_s, <name>_s), their ratio (<name>_per_plain) and the files' sizes.
void RunAgainstPlain(benchmark::State& state, const QTemporaryDir& dir, const QString& strPlain,
                     const QString& strWith, const QString& strName) {
    const QString strPages = QString("1-%1").arg(kRatioPages);
    const QString strPlainPdf = dir.path() + "/plain.pdf";
    const QString strWithPdf = dir.path() + "/" + strName + ".pdf";
    double dPlain = 0;
    double dWith = 0;
    for (auto _ : state) {
        const CResult plain = RunPrint(strPlain, strPlainPdf, strPages, "Letter");
        const CResult with = RunPrint(strWith, strWithPdf, strPages, "Letter");
        if (!plain.bOk || !with.bOk) {
            state.SkipWithError("zarvok-print failed");
            return;
        }
        dPlain = dPlain == 0 ? plain.dSeconds : std::min(dPlain, plain.dSeconds);
        dWith = dWith == 0 ? with.dSeconds : std::min(dWith, with.dSeconds);
    }
    const std::string name = strName.toStdString();
    state.counters["plain_s"] = dPlain;
    state.counters[name + "_s"] = dWith;
    state.counters[name + "_per_plain"] = dWith / dPlain;
    state.counters["plain_MiB"] = QFile(strPlainPdf).size() / 1048576.0;
    state.counters[name + "_MiB"] = QFile(strWithPdf).size() / 1048576.0;
}

const QString kVCardCode = QStringLiteral("QR=vCard\nQRxpos=260\nQRypos=100\nQRSize=80\n");

// The business-card job of 1,000 pages to PDF with a logo on every card (0: PNG, 1: SVG) and
// without.
void BM_LogoPerPlain(benchmark::State& state) {
    QTemporaryDir dir;
    const QString strPlain = dir.path() + "/plain.ini";
    const QString strLogo = dir.path() + "/logo.ini";
    if (!WriteCardJob(strPlain, kRatioPages) || !WriteCardJob(strLogo, kRatioPages) ||
        !AddLogo(strLogo, state.range(0) == 1)) {
        state.SkipWithError("cannot write the profiles");
        return;
    }
    RunAgainstPlain(state, dir, strPlain, strLogo, QStringLiteral("logo"));
}
BENCHMARK(BM_LogoPerPlain)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kSecond);

// The card job's 1,000 pages to PDF with a QR code on every card and without; the code is the
// card's vCard (arg 0: one code for the whole job) or a text with the card's serial number
// (arg 1: every card a code of its own).
void BM_QrCodePerPlain(benchmark::State& state) {
    QTemporaryDir dir;
    const QString strPlain = dir.path() + "/plain.ini";
    const QString strQr = dir.path() + "/qr.ini";
    const QString strCode =
        state.range(0) == 0
            ? kVCardCode
            : QStringLiteral("QR=Text\nQRText=https://www.example.co.jp/c/{シリアル}\n"
                             "QRxpos=260\nQRypos=100\nQRSize=80\n");
    if (!WriteCardJob(strPlain, kRatioPages) || !WriteCardJob(strQr, kRatioPages, strCode)) {
        state.SkipWithError("cannot write the profiles");
        return;
    }
    RunAgainstPlain(state, dir, strPlain, strQr, QStringLiteral("qr"));
}
BENCHMARK(BM_QrCodePerPlain)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kSecond);

// The card job's 1,000 pages to PDF with a PNG logo and the card's vCard as a QR code on every
// card, and without.
void BM_LogoAndCodePerPlain(benchmark::State& state) {
    QTemporaryDir dir;
    const QString strPlain = dir.path() + "/plain.ini";
    const QString strBoth = dir.path() + "/both.ini";
    if (!WriteCardJob(strPlain, kRatioPages) || !WriteCardJob(strBoth, kRatioPages, kVCardCode) ||
        !AddLogo(strBoth, false)) {
        state.SkipWithError("cannot write the profiles");
        return;
    }
    RunAgainstPlain(state, dir, strPlain, strBoth, QStringLiteral("both"));
}
BENCHMARK(BM_LogoAndCodePerPlain)->Iterations(2)->Unit(benchmark::kSecond);

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

// The card job's 100 pages as PNG (arg 0) or SVG (arg 1) files at 300 dpi, or its 1,000 pages
// as one PDF (arg 2, drawn in parts), on one processor and on up to eight, in turn: speedup is
// the ratio of the faster of each; cores says how many the second run had.
void BM_PagesOnEveryCore(benchmark::State& state) {
    QTemporaryDir dir;
    const int kPages = state.range(0) == 2 ? 1000 : 100;
    const QString strProfile = dir.path() + "/cards.ini";
    if (!WriteCardJob(strProfile, kPages)) {
        state.SkipWithError("cannot write the profile");
        return;
    }
    const char* const pszOut[] = {"/out.png", "/out.svg", "/out.pdf"};
    const QString strOut = dir.path() + pszOut[state.range(0)];
    const QString strPages = QString("1-%1").arg(kPages);
    const int nCores = std::min(UsableCores(), 8);
    double dOne = 0;
    double dAll = 0;
    double dPeakMiB = 0;
    for (auto _ : state) {
        const CResult one = RunPrint(strProfile, strOut, strPages, "Letter", {}, 1);
        const CResult all = RunPrint(strProfile, strOut, strPages, "Letter", {}, nCores);
        if (!one.bOk || !all.bOk) {
            state.SkipWithError("zarvok-print failed");
            return;
        }
        dOne = dOne == 0 ? one.dSeconds : std::min(dOne, one.dSeconds);
        dAll = dAll == 0 ? all.dSeconds : std::min(dAll, all.dSeconds);
        dPeakMiB = std::max(dPeakMiB, all.dPeakMiB);
    }
    state.counters["cores"] = nCores;
    state.counters["one_core_s"] = dOne;
    state.counters["all_cores_s"] = dAll;
    state.counters["speedup"] = dOne / dAll;
    state.counters["peak_MiB"] = dPeakMiB;
}
BENCHMARK(BM_PagesOnEveryCore)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kSecond);

// One page of the card job at 300 dpi compressed as PNG pages are written and with Qt's default
// level: time and size of the first per the second.
void BM_PngPageCompression(benchmark::State& state) {
    QTemporaryDir dir;
    const QString strProfile = dir.path() + "/cards.ini";
    if (!WriteCardJob(strProfile, 1) ||
        !RunPrint(strProfile, dir.path() + "/page.png", "1", "Letter").bOk) {
        state.SkipWithError("cannot render the page");
        return;
    }
    const QImage image = QImage(dir.path() + "/page.png").convertToFormat(QImage::Format_RGB32);
    auto encode = [&](int nQuality, double* pdSeconds) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setQuality(nQuality);
        const auto t0 = std::chrono::steady_clock::now();
        writer.write(image);
        const double d =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        *pdSeconds = *pdSeconds == 0 ? d : std::min(*pdSeconds, d);
        return bytes.size();
    };
    double dPage = 0;
    double dDefault = 0;
    qint64 nPage = 0;
    qint64 nDefault = 0;
    for (auto _ : state) {
        nPage = encode(kPngPageQuality, &dPage);
        nDefault = encode(-1, &dDefault);
    }
    state.counters["time_per_default"] = dPage / dDefault;
    state.counters["size_per_default"] = double(nPage) / double(nDefault);
    state.counters["page_KiB"] = nPage / 1024.0;
}
BENCHMARK(BM_PngPageCompression)->Iterations(5)->Unit(benchmark::kMillisecond);

// 10,000 cards to PDF, each of its own person of a merged list, against the fixed card job of
// the same 1,000 pages.
void BM_MergePerFixed(benchmark::State& state) {
    QTemporaryDir dir;
    const QString strProfile = dir.path() + "/cards.ini";
    const QString strList = dir.path() + "/people.csv";
    QByteArray list = "氏名1,肩書き1,電話,住所1,Email\n";
    for (int i = 0; i < 10000; ++i)
        list += QString::fromUtf8("山田 %1郎,営業部 第%1課,TEL 03-%2-5678,"
                                  "〒100-0005 東京都千代田区丸の内%1-1-1,taro%1@example.co.jp\n")
                    .arg(i)
                    .arg(i % 10000, 4, 10, QChar('0'))
                    .toUtf8();
    QFile file(strList);
    if (!WriteCardJob(strProfile, 1000) || !file.open(QIODevice::WriteOnly) ||
        file.write(list) != list.size()) {
        state.SkipWithError("cannot write the job");
        return;
    }
    file.close();
    double dFixed = 0;
    double dMerge = 0;
    for (auto _ : state) {
        const CResult fixed = RunPrint(strProfile, dir.path() + "/fixed.pdf", "1-1000", "Letter");
        const CResult merge = RunPrint(strProfile, dir.path() + "/merge.pdf", "1-1000", "Letter",
                                       {QStringLiteral("--merge"), strList});
        if (!fixed.bOk || !merge.bOk) {
            state.SkipWithError("zarvok-print failed");
            return;
        }
        dFixed = dFixed == 0 ? fixed.dSeconds : std::min(dFixed, fixed.dSeconds);
        dMerge = dMerge == 0 ? merge.dSeconds : std::min(dMerge, merge.dSeconds);
    }
    state.counters["fixed_s"] = dFixed;
    state.counters["merge_s"] = dMerge;
    state.counters["merge_per_fixed"] = dMerge / dFixed;
}
BENCHMARK(BM_MergePerFixed)->Iterations(3)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();

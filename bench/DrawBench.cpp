// Painting against parsing. Each paint reads every setting afresh, so its cost is compared with
// one parse of the profile it reads (the goal: a paint within 3 parses), for profiles of 100
// and of 10,000 titles: on the trace, on a window's pixels, and after an edit (a write, which
// parses the new file once, then the repaint). And the largest grid, 32767 x 32767 cards, on
// a window and on surfaces anywhere on it: only what can show is painted.
#include "BenchProfile.h"

#include "gdi/TraceDC.h"
#include "settings/DesignReader.h"
#include "settings/ItemNames.h"
#include "settings/MergeList.h"
#include "settings/ProfileStore.h"
#include "view/CardSheet.h"
#include "view/ZarvokView.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <map>

namespace {

// Discards what is written, counting the records: the trace's cost without growing memory.
class CNullDevice : public QIODevice {
public:
    std::int64_t m_nRecords = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* p, qint64 n) override {
        m_nRecords += std::count(p, p + n, '\n');
        return n;
    }
};

using CClock = std::chrono::steady_clock;

double Seconds(CClock::time_point t0) {
    return std::chrono::duration<double>(CClock::now() - t0).count();
}

// A profile per title count, written once per run.
struct CProfiles {
    QTemporaryDir dir;
    std::map<int, QString> paths;
    const QString& Path(int nTitles, int nColumns = 2, int nLines = 4) {
        const int nKey = nTitles * 100000 + nColumns;
        auto it = paths.find(nKey);
        if (it == paths.end()) {
            const QString strPath =
                dir.path() + QString("/t%1-c%2-l%3.ini").arg(nTitles).arg(nColumns).arg(nLines);
            WriteBenchProfile(strPath, nTitles, nColumns, nLines);
            it = paths.emplace(nKey, strPath).first;
        }
        return it->second;
    }
};

CProfiles& Profiles() {
    static CProfiles s_profiles;
    return s_profiles;
}

// The largest grid, its cards without serial numbers: a number runs out long before the
// middle of the grid, and a card whose number has run out is blank.
const QString& LargestGrid() {
    static const QString s_strPath = [] {
        const QString strPath = Profiles().dir.path() + "/largest.ini";
        WriteBenchProfile(strPath, 2, 32767, 32767);
        CProfileStore store(strPath);
        for (const char* pszTitle : {"T0", "T1"})
            store.WriteProfileString(pszTitle, SerialItemName(), "No.");
        return strPath;
    }();
    return s_strPath;
}

// One parse of the file, as a paint after a change would need it: the best of a few.
double ParseSeconds(const QString& strPath) {
    double dBest = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = CClock::now();
        CProfileStore store(strPath);
        benchmark::DoNotOptimize(store.GetProfileString("T0", "HomePage", ""));
        dBest = std::min(dBest, Seconds(t0));
    }
    return dBest;
}

// Runs fn once per benchmark iteration; the mean seconds an iteration took.
double SecondsPerIteration(benchmark::State& state, const std::function<void()>& fn) {
    std::int64_t nRuns = 0;
    const auto t0 = CClock::now();
    for (auto _ : state) {
        fn();
        ++nRuns;
    }
    return Seconds(t0) / double(std::max<std::int64_t>(nRuns, 1));
}

void BM_ParseProfile(benchmark::State& state) {
    const QString& strPath = Profiles().Path(int(state.range(0)));
    for (auto _ : state) {
        CProfileStore store(strPath);
        benchmark::DoNotOptimize(store.GetProfileString("T0", "HomePage", ""));
    }
    state.counters["file_MiB"] = QFileInfo(strPath).size() / 1048576.0;
}
BENCHMARK(BM_ParseProfile)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// A paint of the sheet on the trace: every card, item and line, read afresh.
void BM_OnDrawTrace(benchmark::State& state) {
    const QString& strPath = Profiles().Path(int(state.range(0)));
    GetAppProfile().SetPath(strPath);
    CCardSheet sheet;
    sheet.SetDesignSource(ReadAppDesign);
    CNullDevice out;
    out.open(QIODevice::WriteOnly);
    const double dParse = ParseSeconds(strPath);
    std::int64_t nPaints = 0;
    const double dPaint = SecondsPerIteration(state, [&] {
        CTraceDC dc(&out, CRect{0, 0, 826, -1169});
        sheet.OnDraw(&dc);
        ++nPaints;
    });
    state.counters["paint_per_parse"] = dPaint / dParse;
    state.counters["parse_ms"] = dParse * 1000;
    state.counters["records"] = double(out.m_nRecords) / double(std::max<std::int64_t>(nPaints, 1));
}
BENCHMARK(BM_OnDrawTrace)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// The window's own repaint: the paint event, the scroll view's mapping, QPainter on pixels.
void BM_OnDrawWindow(benchmark::State& state) {
    const QString& strPath = Profiles().Path(int(state.range(0)));
    GetAppProfile().SetPath(strPath);
    CZarvokView view;
    view.resize(1000, 800);
    view.OnInitialUpdate();
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    const double dParse = ParseSeconds(strPath);
    const double dPaint = SecondsPerIteration(state, [&] { view.viewport()->render(&image); });
    state.counters["paint_per_parse"] = dPaint / dParse;
    state.counters["parse_ms"] = dParse * 1000;
}
BENCHMARK(BM_OnDrawWindow)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// What a dialog's OK costs: one value written (read, changed, renamed into place, parsed
// anew), then the repaint that shows it.
void BM_EditThenRepaint(benchmark::State& state) {
    const QString& strPath = Profiles().Path(int(state.range(0)));
    GetAppProfile().SetPath(strPath);
    CCardSheet sheet;
    sheet.SetDesignSource(ReadAppDesign);
    CNullDevice out;
    out.open(QIODevice::WriteOnly);
    const double dParse = ParseSeconds(strPath);
    std::int64_t nEdits = 0;
    const double dEdit = SecondsPerIteration(state, [&] {
        GetAppProfile().WriteProfileString("T0", "氏名1xpos", QString::number(10 + nEdits % 50));
        CTraceDC dc(&out, CRect{0, 0, 826, -1169});
        sheet.OnDraw(&dc);
        ++nEdits;
    });
    state.counters["edit_repaint_per_parse"] = dEdit / dParse;
    state.counters["parse_ms"] = dParse * 1000;
}
BENCHMARK(BM_EditThenRepaint)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// A keystroke in the item dialog: its three values written (in one replace, or one write each
// as before), then the repaint. keystroke_ms is the goal's figure.
void BM_KeystrokeThenRepaint(benchmark::State& state) {
    const QString& strPath = Profiles().Path(int(state.range(0)));
    const bool bOneReplace = state.range(1) != 0;
    GetAppProfile().SetPath(strPath);
    CCardSheet sheet;
    sheet.SetDesignSource(ReadAppDesign);
    CNullDevice out;
    out.open(QIODevice::WriteOnly);
    std::int64_t nKeys = 0;
    const double dKeystroke = SecondsPerIteration(state, [&] {
        const QString strText = QStringLiteral("山田 太郎") + QString::number(nKeys % 10);
        const QString strX = QString::number(10 + nKeys % 50);
        if (bOneReplace) {
            GetAppProfile().WriteProfileStrings(
                "T0", {{"氏名1", strText}, {"氏名1xpos", strX}, {"氏名1ypos", "60"}});
        } else {
            GetAppProfile().WriteProfileString("T0", "氏名1", strText);
            GetAppProfile().WriteProfileString("T0", "氏名1xpos", strX);
            GetAppProfile().WriteProfileString("T0", "氏名1ypos", "60");
        }
        CTraceDC dc(&out, CRect{0, 0, 826, -1169});
        sheet.OnDraw(&dc);
        ++nKeys;
    });
    state.counters["keystroke_ms"] = dKeystroke * 1000;
}
BENCHMARK(BM_KeystrokeThenRepaint)
    ->ArgsProduct({{100, 500, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The largest grid in a window against an ordinary 2 x 4 sheet (0), both with every item set.
void BM_LargestGridWindow(benchmark::State& state) {
    const int nCells = int(state.range(0));
    const QString& strPath = nCells == 0 ? Profiles().Path(2) : LargestGrid();
    GetAppProfile().SetPath(strPath);
    CZarvokView view;
    view.resize(1000, 800);
    view.OnInitialUpdate();
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state)
        view.viewport()->render(&image);
}
BENCHMARK(BM_LargestGridWindow)->Arg(0)->Arg(32767)->Unit(benchmark::kMillisecond);

// A window-sized surface at the top left (0), the middle (1) and the bottom right (2) of the
// largest grid, on the trace: the records it takes, and the time, stay those of a window.
void BM_LargestGridAnywhere(benchmark::State& state) {
    GetAppProfile().SetPath(LargestGrid());
    CCardSheet sheet;
    sheet.SetDesignSource(ReadAppDesign);
    // Cards 368 across and 226 down (358 x 216 with gaps of 10), from (15, -5).
    const std::int64_t nFar[] = {0, 16383, 32760};
    const int nLeft = int(15 + nFar[state.range(0)] * 368);
    const int nTop = int(-5 - nFar[state.range(0)] * 226);
    const CRect rcWindow{nLeft, nTop, nLeft + 1042, nTop - 833};
    CNullDevice out;
    out.open(QIODevice::WriteOnly);
    std::int64_t nPaints = 0;
    for (auto _ : state) {
        CTraceDC dc(&out, rcWindow);
        sheet.OnDraw(&dc);
        ++nPaints;
    }
    state.counters["records"] = double(out.m_nRecords) / double(nPaints);
}
BENCHMARK(BM_LargestGridAnywhere)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A merge list of 10,000 people with every item set: loading it (0), and a job of its first
// 1,000 cards on a 2 x 4 sheet of titles with every item set, to the trace (1).
void BM_MergeList(benchmark::State& state) {
    static QTemporaryDir s_dir;
    const QString strList = s_dir.filePath("people.csv");
    const QString strProfile = s_dir.filePath("merge.ini");
    if (!QFileInfo::exists(strList)) {
        QStringList header;
        for (const QString& strItem : ItemNames())
            header << strItem;
        QByteArray csv = (header.join(',') + "\r\n").toUtf8();
        for (int r = 0; r < 10000; ++r) {
            QStringList cells;
            for (const QString& strItem : header)
                cells << QString("\"%1 %2, 様\"").arg(strItem).arg(r);
            csv += (cells.join(',') + "\r\n").toUtf8();
        }
        QFile file(strList);
        if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() ||
            !WriteBenchProfile(strProfile, 2)) {
            state.SkipWithError("cannot write the list");
            return;
        }
    }
    GetAppProfile().SetPath(strProfile);
    CMergeList list;
    if (state.range(0) == 0) {
        for (auto _ : state)
            benchmark::DoNotOptimize(list.Load(strList));
        state.counters["rows"] = list.GetRowCount();
        return;
    }
    list.Load(strList);
    for (int r = 1000; r < list.GetRowCount(); ++r)
        list.SetRowSelected(r, false);
    CCardSheet sheet;
    sheet.SetDesignSource(ReadAppDesign);
    sheet.SetMerge(&list);
    CNullDevice out;
    out.open(QIODevice::WriteOnly);
    for (auto _ : state) {
        CTraceDC dc(&out, CRect{0, 0, 826, -1169});
        CPrintInfo info;
        info.m_bDirect = true;
        sheet.OnPreparePrinting(&info);
        RunPrintLoop(&sheet, &dc, &info);
    }
    state.counters["records"] = double(out.m_nRecords) / double(state.iterations());
}
BENCHMARK(BM_MergeList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

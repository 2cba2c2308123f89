// One paint of a full sheet against one parse of the profile it reads.
#include "BenchProfile.h"

#include "platform/TraceDC.h"
#include "settings/ProfileStore.h"
#include "view/ZarvokView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// Discards what is written: the trace's cost without growing memory.
class CNullDevice : public QIODevice {
protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 n) override { return n; }
};

struct CFixture {
    QTemporaryDir dir;
    QString strPath = dir.path() + "/zarvok.ini";
    CFixture() {
        WriteBenchProfile(strPath, 100);
        GetAppProfile().SetPath(strPath);
    }
};

CFixture& Fixture() {
    static CFixture s_fixture;
    return s_fixture;
}

double ParseSeconds() {
    const int nRounds = 20;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < nRounds; ++i) {
        CProfileStore store(Fixture().strPath);
        benchmark::DoNotOptimize(store.GetProfileString("T99", "HomePage", ""));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / nRounds;
}

void BM_ParseProfile(benchmark::State& state) {
    Fixture();
    for (auto _ : state) {
        CProfileStore store(Fixture().strPath);
        benchmark::DoNotOptimize(store.GetProfileString("T99", "HomePage", ""));
    }
}
BENCHMARK(BM_ParseProfile)->Unit(benchmark::kMillisecond);

void BM_OnDrawTrace(benchmark::State& state) {
    Fixture();
    CZarvokView view;
    view.OnInitialUpdate();
    CNullDevice out;
    out.open(QIODevice::WriteOnly);
    const double dParse = ParseSeconds();
    std::int64_t nPaints = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        CTraceDC dc(&out, CRect{0, 0, 826, -1169});
        view.OnDraw(&dc);
        ++nPaints;
    }
    const double dPaint =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / nPaints;
    state.counters["paint_per_parse"] = dPaint / dParse;
    state.counters["parse_ms"] = dParse * 1000;
}
BENCHMARK(BM_OnDrawTrace)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

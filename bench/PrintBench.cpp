// zarvok-print to PDF: pages per second and peak memory by page count (100, 1000 and 10,000
// pages: memory stays flat), and the first page of the largest grid against an ordinary one.
#include "BenchProfile.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct CResult {
    bool bOk = false;
    double dSeconds = 0;
    double dPeakMiB = 0;
};

CResult RunPrint(const QString& strProfile, const QString& strOut, const QString& strPages) {
    std::vector<QByteArray> args = {ZARVOK_PRINT, "--profile",       strProfile.toUtf8(),
                                    "--pages",    strPages.toUtf8(), strOut.toUtf8()};
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    CResult result;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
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
BENCHMARK(BM_PrintPdf)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FirstPageOfGrid(benchmark::State& state) {
    QTemporaryDir dir;
    const int nCells = int(state.range(0));
    const QString strProfile = dir.path() + "/p.ini";
    WriteBenchProfile(strProfile, 2, nCells == 0 ? 2 : nCells, nCells == 0 ? 4 : nCells, 1);
    CResult result;
    for (auto _ : state) {
        result = RunPrint(strProfile, dir.path() + "/out.pdf", "1");
        if (!result.bOk)
            state.SkipWithError("zarvok-print failed");
    }
    state.counters["seconds"] = result.dSeconds;
}
BENCHMARK(BM_FirstPageOfGrid)->Arg(0)->Arg(32767)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

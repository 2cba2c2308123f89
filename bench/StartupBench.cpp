// The program's start-up on big profiles, up to the first paint of the sheet: its time and its
// peak memory, each start a process of its own (this program again, as the program's main
// would run), against the same run's start on no profile.
#include "BenchProfile.h"
#include "app/ZarvokApp.h"
#include "settings/ProfileStore.h"
#include "view/ZarvokView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char kChildFlag[] = "--startup-child";

// Tells when the sheet's view has painted once.
class CFirstPaint : public QObject {
public:
    bool m_bPainted = false;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Paint && pObject->parent() &&
            dynamic_cast<CZarvokView*>(pObject->parent()))
            m_bPainted = true;
        return false;
    }
};

// The child: the program as main starts it, until the sheet is painted; then the number of
// parses of the profile and the peak memory on stdout, and out without tearing down.
int RunChild(int argc, char** argv) {
    QApplication app(argc, argv);
    CFirstPaint firstPaint;
    app.installEventFilter(&firstPaint);
    CZarvokApp theApp;
    if (!theApp.InitInstance())
        return 1;
    QElapsedTimer timer;
    timer.start();
    while (!firstPaint.m_bPainted && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Its own peak, which the spawning process's memory (shared until the exec) does not add
    // to as it does to the count wait4 gives.
    long nPeakKb = 0;
    if (FILE* pStatus = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof(line), pStatus)) {
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                nPeakKb = std::atol(line + 6);
        }
        std::fclose(pStatus);
    }
    std::printf("%d %ld\n", GetAppProfile().GetParseCount(), nPeakKb);
    std::fflush(stdout);
    ::_exit(firstPaint.m_bPainted ? 0 : 2);
}

struct CStart {
    bool bOk = false;
    double fMs = 0;
    double fPeakMiB = 0;
    int nParses = 0;
};

// One start on the profile in strConfigHome.
CStart StartOnce(const QString& strConfigHome) {
    CStart start;
    int fds[2];
    if (::pipe(fds) != 0)
        return start;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string strXdg = "XDG_CONFIG_HOME=" + strConfigHome.toStdString();
    std::vector<char*> env;
    for (char** p = environ; *p; ++p) {
        if (std::strncmp(*p, "XDG_CONFIG_HOME=", 16) != 0 &&
            std::strncmp(*p, "QT_QPA_PLATFORM=", 16) != 0)
            env.push_back(*p);
    }
    env.push_back(const_cast<char*>(strXdg.c_str()));
    env.push_back(const_cast<char*>("QT_QPA_PLATFORM=offscreen"));
    env.push_back(nullptr);
    char exe[] = "/proc/self/exe";
    char flag[sizeof(kChildFlag)];
    std::memcpy(flag, kChildFlag, sizeof(kChildFlag));
    char* args[] = {exe, flag, nullptr};
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int nSpawn = posix_spawn(&pid, exe, &actions, nullptr, args, env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (nSpawn != 0) {
        ::close(fds[0]);
        return start;
    }
    char buf[64] = {};
    qsizetype nRead = 0;
    while (nRead < qsizetype(sizeof(buf)) - 1) {
        const ssize_t n = ::read(fds[0], buf + nRead, sizeof(buf) - 1 - size_t(nRead));
        if (n <= 0 || std::memchr(buf, '\n', size_t(nRead + n)))
            break;
        nRead += n;
    }
    start.fMs = double(timer.nsecsElapsed()) / 1e6;
    ::close(fds[0]);
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
    long nPeakKb = 0;
    start.bOk = WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0 &&
                std::sscanf(buf, "%d %ld", &start.nParses, &nPeakKb) == 2;
    start.fPeakMiB = double(nPeakKb) / 1024;
    return start;
}

// Start-up to the first paint with N titles (600: 1.4 MB, 10,000: 23 MB; 0: no profile), the
// time as the benchmark's; its peak memory, the profile's parses, and both against a start on
// no profile in the same run.
void BM_Startup(benchmark::State& state) {
    QTemporaryDir dir;
    QTemporaryDir empty;
    const int nTitles = int(state.range(0));
    if (nTitles > 0 && !WriteBenchProfile(dir.filePath("zarvok.ini"), nTitles)) {
        state.SkipWithError("cannot write the profile");
        return;
    }
    const CStart baseline = StartOnce(empty.path());
    double fPeakMiB = 0;
    int nParses = 0;
    double fSumMs = 0;
    int nStarts = 0;
    for (auto _ : state) {
        const CStart start = StartOnce(dir.path());
        if (!start.bOk) {
            state.SkipWithError("the program did not start");
            return;
        }
        state.SetIterationTime(start.fMs / 1000);
        fSumMs += start.fMs;
        ++nStarts;
        fPeakMiB = std::max(fPeakMiB, start.fPeakMiB);
        nParses = std::max(nParses, start.nParses);
    }
    state.counters["peak_MiB"] = fPeakMiB;
    state.counters["parses"] = nParses;
    state.counters["profile_MiB"] = double(QFileInfo(dir.filePath("zarvok.ini")).size()) / 1048576;
    state.counters["baseline_ms"] = baseline.fMs;
    state.counters["baseline_peak_MiB"] = baseline.fPeakMiB;
    // Against a start on no profile: the time as a multiple, the memory the profile adds.
    state.counters["time_x_baseline"] =
        baseline.fMs > 0 && nStarts > 0 ? fSumMs / nStarts / baseline.fMs : 0;
    state.counters["added_MiB"] = fPeakMiB - baseline.fPeakMiB;
}
BENCHMARK(BM_Startup)
    ->Arg(0)
    ->Arg(600)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0)
        return RunChild(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// A merge list of a million people: how long reading it takes, alone and as the 複数種類
// dialog opens it, and the memory it takes beyond what the process held before.
#include "dialogs/MergeDlg.h"
#include "settings/MergeList.h"
#include "settings/ProfileStore.h"
#include "view/MergeJob.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The list, written once: about 57 bytes a person.
const QString& PeopleFile(int nPeople) {
    // Both statics live until the process exits, so the two benchmarks below share one
    // million-person file.
    static QTemporaryDir s_dir;
    static QHash<int, QString> s_files;
    if (!s_files.contains(nPeople)) {
        const QString strPath = s_dir.filePath(QString("people-%1.csv").arg(nPeople));
        QFile file(strPath);
        file.open(QIODevice::WriteOnly);
        file.write("氏名1,肩書き1,住所1,電話,枚数\r\n");
        QByteArray block;
        for (int i = 0; i < nPeople; ++i) {
            // Names stay distinct, while phone numbers repeat after 9,000 people and 枚数 cycles 1,
            // 2, 3: i = 9000 gives 山田太郎109000, 03-1234-1000 and 1.
            block += "山田太郎" + QByteArray::number(100000 + i) + ",部長,東京都港区," +
                     "03-1234-" + QByteArray::number(1000 + i % 9000) + "," +
                     QByteArray::number(1 + i % 3) + "\r\n";
            // Writing out past 1 MiB keeps the block from growing to the size of the file.
            if (block.size() > (1 << 20)) {
                file.write(block);
                block.clear();
            }
        }
        file.write(block);
        s_files.insert(nPeople, strPath);
    }
    return s_files[nPeople];
}

// The process's resident memory and its peak since the last reset, in bytes.
std::int64_t StatusBytes(const char* pszKey) {
    std::ifstream status("/proc/self/status");
    std::string strLine;
    while (std::getline(status, strLine)) {
        // Linux gives these fields in kB, with blanks before the number: stoll skips them and
        // stops at the unit, so 2048 kB becomes 2,097,152. A key not found gives 0.
        if (strLine.rfind(pszKey, 0) == 0)
            return std::stoll(strLine.substr(std::strlen(pszKey))) * 1024;
    }
    return 0;
}

void ResetPeak() {
    // Writing 5 lowers VmHWM to the current resident size; otherwise an earlier iteration's peak
    // would count again.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void Report(benchmark::State& state, const QString& strPath, std::int64_t nPeak) {
    state.counters["file_MB"] = double(QFile(strPath).size()) / 1e6;
    state.counters["peak_MB"] = double(nPeak) / 1e6;
}

void BM_MergeListLoads(benchmark::State& state) {
    const QString& strPath = PeopleFile(int(state.range(0)));
    std::int64_t nPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeak();
        const std::int64_t nBase = StatusBytes("VmRSS:");
        state.ResumeTiming();
        CMergeList list;
        const bool bOk = list.Load(strPath);
        benchmark::DoNotOptimize(bOk);
        const CMergeJob job(list);
        benchmark::DoNotOptimize(job.GetCardCount());
        state.PauseTiming();
        // VmHWM is a high-water mark, so memory freed during the load still counts. The list and
        // job are destroyed after timing resumes, so their release is timed.
        nPeak = std::max(nPeak, StatusBytes("VmHWM:") - nBase);
        state.ResumeTiming();
    }
    Report(state, strPath, nPeak);
}
BENCHMARK(BM_MergeListLoads)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// From the dialog's opening on a remembered list to its rows and counts shown.
void BM_MergeDialogOpens(benchmark::State& state) {
    const QString& strPath = PeopleFile(int(state.range(0)));
    QTemporaryDir dir;
    GetAppProfile().SetPath(dir.filePath("zarvok.ini"));
    // Written after SetPath, so the remembered path lands in the temporary profile.
    GetAppProfile().WriteProfileString("Default", "MergeFile", strPath);
    std::int64_t nPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeak();
        const std::int64_t nBase = StatusBytes("VmRSS:");
        state.ResumeTiming();
        CMergeDlg dlg(nullptr);
        // The hook pumps events until loading ends, then closes the dialog, so the timed span
        // covers the whole load.
        CDialog::SetModalHook([&](CDialog&) {
            while (dlg.IsLoading())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            dlg.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        // The hook refers to dlg, which dies with this iteration.
        CDialog::SetModalHook({});
        state.PauseTiming();
        nPeak = std::max(nPeak, StatusBytes("VmHWM:") - nBase);
        state.ResumeTiming();
    }
    Report(state, strPath, nPeak);
}
BENCHMARK(BM_MergeDialogOpens)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform in the QApplication constructor, so this must come first; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

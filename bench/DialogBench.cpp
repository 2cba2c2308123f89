// The title list dialog opening on a profile of many titles.
#include "BenchProfile.h"
#include "dialogs/TitleListDlg.h"
#include "platform/Dialog.h"
#include "settings/ProfileStore.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_TitleListOpens(benchmark::State& state) {
    QTemporaryDir dir;
    const QString strPath = dir.filePath("zarvok.ini");
    const int nTitles = int(state.range(0));
    CProfileStore store(strPath);
    QString strList;
    // 7919 is prime and divides neither 500 nor 10000, so every number comes up once, in scattered
    // order: for 500 titles 0, 419, 338 and so on.
    for (int i = 0; i < nTitles; ++i)
        strList += QString("名刺%1|").arg((i * 7919) % nTitles);
    store.WriteProfileString("CurSetting", "Titles", strList);
    GetAppProfile().SetPath(strPath);
    for (auto _ : state) {
        CTitleListDlg dlg(nullptr);
        // Set before DoModal, because the hook cancels the dialog, which would otherwise wait for
        // a user.
        CDialog::SetModalHook([](CDialog& d) { d.EndDialog(IDCANCEL); });
        dlg.DoModal();
        CDialog::SetModalHook({});
    }
}
BENCHMARK(BM_TitleListOpens)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which chooses its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

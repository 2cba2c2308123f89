// The title list dialog opening on a profile of many titles; a keystroke in the item input
// dialog, from the key to the card repainted, on big profiles.
#include "BenchProfile.h"
#include "dialogs/ItemInputDlg.h"
#include "dialogs/TitleListDlg.h"
#include "platform/Dialog.h"
#include "settings/ProfileStore.h"
#include "view/ZarvokView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>
#include <vector>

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

// One key typed into 内容 as the keyboard delivers it, then the card painted as the window
// paints it: the field's echo, the write, the repaint from the profile. ms.
double TypeKey(QLineEdit* pEdit, CZarvokView& view, QChar c) {
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(pEdit, &press);
    QCoreApplication::sendEvent(pEdit, &release);
    pEdit->repaint();
    view.viewport()->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Keystroke to repaint in 氏名1 of the current title of a profile of N titles (600: 1.4 MB,
// 10,000: 23 MB), typed through the real dialog and view. The window's writer against the same
// run's baseline, each write made at once as the batch tools make it (the window before): the
// ratio, the slowest key of each, and how long after the last key the file had it, waited for
// without asking.
void BM_Keystroke(benchmark::State& state) {
    QTemporaryDir dir;
    const QString strPath = dir.filePath("zarvok.ini");
    if (!WriteBenchProfile(strPath, int(state.range(0)))) {
        state.SkipWithError("cannot write the profile");
        return;
    }
    GetAppProfile().SetPath(strPath);
    CZarvokView view;
    view.resize(900, 700);
    view.show();
    view.OnInitialUpdate();
    view.SetItemDialogOpen(true);
    auto* pDlg = new CItemInputDlg(&view);
    if (!pDlg->Create(&view)) {
        delete pDlg;
        state.SkipWithError("no dialog");
        return;
    }
    auto* pEdit = qobject_cast<QLineEdit*>(pDlg->GetDlgItem(CItemInputDlg::IDC_ITEM_CONTENT));
    pEdit->setFocus();
    pEdit->end(false);
    QCoreApplication::processEvents();
    const QString strKeys = QStringLiteral("山田太郎やまだたろうabcdefgh");
    int nKey = 0;
    auto nextKey = [&] {
        // A long field starts again, as a user clears it.
        if (pEdit->text().size() > 40)
            pEdit->clear();
        return strKeys[nKey++ % strKeys.size()];
    };

    // The baseline: each key's write made before the key returns.
    constexpr int kBaselineKeys = 12;
    double fBaselineSum = 0;
    double fBaselineMax = 0;
    for (int i = 0; i < kBaselineKeys; ++i) {
        const double fMs = TypeKey(pEdit, view, nextKey());
        fBaselineSum += fMs;
        fBaselineMax = std::max(fBaselineMax, fMs);
    }

    GetAppProfile().SetWriteBehind(true);
    const int nWritesBefore = GetAppProfile().GetQueuedWriteCount();
    const int nParsesBefore = GetAppProfile().GetParseCount();
    std::vector<double> keys;
    for (auto _ : state) {
        const double fMs = TypeKey(pEdit, view, nextKey());
        keys.push_back(fMs);
        state.SetIterationTime(fMs / 1000);
        // Typing speed: a key every 50 ms, the events of the window handled between keys.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 50) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    QElapsedTimer afterLast;
    afterLast.start();
    while (GetAppProfile().HasQueuedWrites() && afterLast.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double fDiskMs = double(afterLast.nsecsElapsed()) / 1e6;
    const int nWrites = GetAppProfile().GetQueuedWriteCount() - nWritesBefore;
    const int nParses = GetAppProfile().GetParseCount() - nParsesBefore;
    GetAppProfile().SetWriteBehind(false);
    const bool bStored =
        CProfileStore(strPath).GetProfileString("T0", "氏名1", QString()) == pEdit->text();
    pDlg->DestroyWindow();
    QCoreApplication::processEvents();
    if (!bStored) {
        state.SkipWithError("the last value is not on disk");
        return;
    }

    std::sort(keys.begin(), keys.end());
    double fSum = 0;
    for (const double f : keys)
        fSum += f;
    const double fMean = keys.empty() ? 0 : fSum / double(keys.size());
    const double fBaseline = fBaselineSum / kBaselineKeys;
    state.counters["key_ms"] = fMean;
    state.counters["key_max_ms"] = keys.empty() ? 0 : keys.back();
    state.counters["key_p99_ms"] = keys.empty() ? 0 : keys[size_t(double(keys.size() - 1) * 0.99)];
    state.counters["baseline_ms"] = fBaseline;
    state.counters["baseline_max_ms"] = fBaselineMax;
    state.counters["baseline_x"] = fMean > 0 ? fBaseline / fMean : 0;
    state.counters["keys_per_write"] =
        nWrites > 0 ? double(keys.size()) / double(nWrites) : double(keys.size());
    state.counters["disk_ms_after_last_key"] = fDiskMs;
    // Parses of the file on the window's thread while typing: its own writes need none.
    state.counters["window_parses"] = nParses;
}
BENCHMARK(BM_Keystroke)
    ->Arg(600)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which chooses its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

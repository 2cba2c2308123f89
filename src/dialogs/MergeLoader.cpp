/*
 * Reads a list on a worker thread and gives the result to a callback on the window's thread.
 * OnLoaded then checks the fonts, and if characters are missing a second worker looks for their
 * cells and OnChecked leaves out the rows. Each worker posts its end through m_receiver's event
 * queue, so one thread at a time works on m_pResult. Each message carries the generation it was
 * started with.
 */
#include "dialogs/MergeLoader.h"

#include "view/MergeGlyphs.h"

#include <QMetaObject>

CMergeLoader::CMergeLoader(std::function<void(std::unique_ptr<CResult>)> fnDone)
    : m_fnDone(std::move(fnDone)) {}

CMergeLoader::~CMergeLoader() {
    Cancel();
}

void CMergeLoader::Join() {
    if (m_thread.joinable())
        m_thread.join();
}

void CMergeLoader::Cancel() {
    // The flag goes up before the wait, or Join would last for the whole load. The result is freed
    // only after Join, because the worker writes to it through a plain pointer.
    if (m_pProgress)
        m_pProgress->bCancel = true;
    Join();
    // Messages of the stopped load that are still queued are ignored by their generation.
    ++m_nGeneration;
    m_pResult.reset();
    m_bRunning = false;
}

int CMergeLoader::GetPermille() const {
    if (!m_pProgress || !m_bRunning)
        return 0;
    const std::int64_t nTotal = m_pProgress->nTotal;
    const std::int64_t nDone = m_pProgress->nDone;
    // A total of 0, as before the size is known, gives 0; 300 of 1200 gives 250, and more than the
    // total stays at 1000.
    return nTotal > 0 ? int(std::min<std::int64_t>(nDone * 1000 / nTotal, 1000)) : 0;
}

void CMergeLoader::Start(const QByteArray& path) {
    Cancel();
    m_pProgress = std::make_shared<CMergeProgress>();
    m_pResult = std::make_unique<CResult>();
    m_bRunning = true;
    const int nGeneration = m_nGeneration;
    CResult* pResult = m_pResult.get();
    CMergeProgress* pProgress = m_pProgress.get();
    m_thread = std::thread([this, path, pResult, pProgress, nGeneration] {
        pResult->bLoaded = pResult->list.LoadFile(path, pProgress);
        QMetaObject::invokeMethod(
            &m_receiver, [this, nGeneration] { OnLoaded(nGeneration); }, Qt::QueuedConnection);
    });
}

void CMergeLoader::OnLoaded(int nGeneration) {
    if (nGeneration != m_nGeneration || !m_pResult)
        return;
    // Posting was the worker's last act, so the wait is short. It is needed: assigning to a
    // std::thread that is still joinable ends the program.
    Join();
    if (!m_pResult->bLoaded) {
        Done();
        return;
    }
    // The fonts answer on this thread only.
    std::vector<char32_t> missing = MergeGlyphs::Missing(m_pResult->list);
    if (missing.empty()) {
        Done();
        return;
    }
    CResult* pResult = m_pResult.get();
    CMergeProgress* pProgress = m_pProgress.get();
    m_thread = std::thread([this, pResult, pProgress, nGeneration, missing = std::move(missing)] {
        auto cells = pResult->list.FindCells(missing, &pProgress->bCancel);
        QMetaObject::invokeMethod(
            &m_receiver,
            [this, nGeneration, cells = std::move(cells)]() mutable {
                OnChecked(nGeneration, std::move(cells));
            },
            Qt::QueuedConnection);
    });
}

void CMergeLoader::OnChecked(int nGeneration, std::vector<std::pair<int, int>> cells) {
    if (nGeneration != m_nGeneration || !m_pResult)
        return;
    Join();
    m_pResult->list.LeaveOut(MergeGlyphs::Problems(m_pResult->list, cells));
    Done();
}

void CMergeLoader::Done() {
    // The flag is cleared and the result moved out before the callback runs, so the callback sees
    // no load running and may start another.
    m_bRunning = false;
    std::unique_ptr<CResult> pResult = std::move(m_pResult);
    if (m_fnDone)
        m_fnDone(std::move(pResult));
}

/*
 * Takes profile values from the owner and writes them to the file from a worker thread. Add puts
 * values into the queue and wakes Run, which waits until DueAt, copies the queue, writes the copy
 * with the mutex released, then locks again to drop what was written and leave the new parse for
 * TakeWritten. Entries stay queued during the write, so Find still answers for them. The mutex
 * guards the queue, the flags and both parse pointers; the worker's store is used without it.
 */
#include "ProfileWriteQueue.h"

#include "ProfileStore.h"

#include <QMetaObject>
#include <algorithm>

// Folding never changes a length, so unequal sizes settle it at once. Only a to z fold: "Gap"
// equals "gAP", while "é" and "É" stay different.
bool SameProfileName(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t c = a[i].unicode();
        char16_t d = b[i].unicode();
        if (c >= 'a' && c <= 'z')
            c = char16_t(c - 'a' + 'A');
        if (d >= 'a' && d <= 'z')
            d = char16_t(d - 'a' + 'A');
        if (c != d)
            return false;
    }
    return true;
}

// The thread is the last member declared, so the mutex, the conditions and the queue are all built
// before Run can touch them.
CProfileWriteQueue::CProfileWriteQueue(const QByteArray& path,
                                       std::chrono::milliseconds lockTimeout, FnDone fnDone)
    : m_path(path), m_lockTimeout(lockTimeout), m_fnDone(std::move(fnDone)),
      m_thread([this] { Run(); }) {}

CProfileWriteQueue::~CProfileWriteQueue() {
    {
        // Set under the mutex, so the worker cannot miss the flag between testing its condition
        // and going to sleep.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bStop = true;
    }
    m_cvWork.notify_all();
    m_thread.join();
}

void CProfileWriteQueue::Add(const QString& strSection,
                             const std::vector<std::pair<QString, QString>>& entries,
                             const CParsedPtr& pBase) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const CClock::time_point tNow = CClock::now();
        m_tLastAdd = tNow;
        // A null parse leaves the one from an earlier call in place.
        if (pBase)
            m_pBase = pBase;
        for (const auto& [strKey, strValue] : entries) {
            const quint64 nGeneration = ++m_nGeneration;
            bool bMerged = false;
            for (CEntry& entry : m_entries) {
                if (SameProfileName(entry.strSection, strSection) &&
                    SameProfileName(entry.strKey, strKey)) {
                    // The entry keeps its place and its tQueued; only the value and generation
                    // change. Steady typing in one field therefore cannot put off the kLongest
                    // limit.
                    entry.strValue = strValue;
                    entry.nGeneration = nGeneration;
                    bMerged = true;
                    break;
                }
            }
            if (!bMerged)
                m_entries.push_back({strSection, strKey, strValue, nGeneration, tNow});
        }
    }
    m_cvWork.notify_all();
}

bool CProfileWriteQueue::IsEmpty() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_entries.empty();
}

bool CProfileWriteQueue::Find(const QString& strSection, const QString& strKey,
                              QString* pstrValue) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (const CEntry& entry : m_entries) {
        if (SameProfileName(entry.strSection, strSection) &&
            SameProfileName(entry.strKey, strKey)) {
            *pstrValue = entry.strValue;
            return true;
        }
    }
    return false;
}

void CProfileWriteQueue::WaitUntilWritten() const {
    std::unique_lock<std::mutex> guard(m_mutex);
    ++m_nWaiters;
    m_cvWork.notify_all();
    // Both tests matter: an entry leaves the queue only after its write, and m_bWriting covers the
    // step itself. Values added during the wait are waited for too.
    m_cvIdle.wait(guard, [this] { return m_entries.empty() && !m_bWriting; });
    --m_nWaiters;
}

int CProfileWriteQueue::GetWriteCount() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_nWrites;
}

CProfileWriteQueue::CParsedPtr CProfileWriteQueue::TakeWritten(bool* pbWriting) {
    std::lock_guard<std::mutex> guard(m_mutex);
    *pbWriting = m_bWriting;
    // The exchange leaves null behind, so a second call returns null until another write has left
    // a parse.
    return std::exchange(m_pWritten, nullptr);
}

CProfileWriteQueue::CClock::time_point CProfileWriteQueue::DueAt() const {
    CClock::time_point tOldest = m_tLastAdd;
    for (const CEntry& entry : m_entries)
        tOldest = std::min(tOldest, entry.tQueued);
    // The earlier limit wins. One value at 0 ms is due at 25; a key retyped every 20 ms up to 60
    // would be due at 85 by the pause, but goes at 80 by its age.
    return std::min(m_tLastAdd + kQuiet, tOldest + kLongest);
}

void CProfileWriteQueue::Run() {
    // A store of the thread's own: the owner's is not for two threads. It waits as long as a
    // batch tool would; only a lock held for longer than that is a failure.
    CProfileStore store{QString()};
    store.SetFilePath(m_path);
    store.SetLockTimeout(m_lockTimeout);
    std::unique_lock<std::mutex> guard(m_mutex);
    for (;;) {
        // A stop alone does not end the loop: with entries left the body runs again, without the
        // pause, until the queue is empty.
        m_cvWork.wait(guard, [this] { return m_bStop || !m_entries.empty(); });
        if (m_entries.empty())
            break;
        // The keys of one burst of typing go in one write.
        while (!m_bStop && m_nWaiters == 0 && CClock::now() < DueAt())
            m_cvWork.wait_until(guard, DueAt());
        const std::vector<CEntry> batch = m_entries;
        // Taken, so that the owner's older parses are not kept alive here.
        const CParsedPtr pBase = std::move(m_pBase);
        m_bWriting = true;
        // The file work runs unlocked, so Add and Find need not wait for it.
        guard.unlock();

        store.Adopt(pBase);
        // One replace for each section, the sections in the order they were first queued.
        CWriteFailure failure;
        QString strReason;
        std::vector<bool> done(batch.size(), false);
        // For entries A/x, B/y, a/z this makes two calls: A with x and z, then B with y.
        for (size_t i = 0; i < batch.size(); ++i) {
            if (done[i])
                continue;
            std::vector<std::pair<QString, QString>> entries;
            for (size_t j = i; j < batch.size(); ++j) {
                if (!done[j] && SameProfileName(batch[j].strSection, batch[i].strSection)) {
                    entries.emplace_back(batch[j].strKey, batch[j].strValue);
                    done[j] = true;
                }
            }
            // The first failure is the one reported; the remaining sections are still tried.
            if (!store.WriteProfileStrings(batch[i].strSection, entries) &&
                failure.eKind == CWriteFailure::None) {
                failure = store.GetLastFailure();
                strReason = store.GetLastError();
            }
        }
        CParsedPtr pWritten = store.m_pParsed;

        guard.lock();
        ++m_nWrites;
        // Written (or failed, as a write made at once would have): gone from the queue, unless
        // typed again meanwhile. A failed write leaves the parse of the file as it is.
        for (const CEntry& written : batch) {
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (SameProfileName(it->strSection, written.strSection) &&
                    SameProfileName(it->strKey, written.strKey)) {
                    // A value queued as generation 5 and retyped as 6 during the write no longer
                    // matches, so it stays for the next round. Add keeps each key once, so the
                    // search can end at the first match.
                    if (it->nGeneration == written.nGeneration)
                        m_entries.erase(it);
                    break;
                }
            }
        }
        if (pWritten)
            m_pWritten = std::move(pWritten);
        m_bWriting = false;
        m_cvIdle.notify_all();
        // The call is posted to the thread m_context lives in, so it runs only when that thread
        // processes events. The failure and reason are captured by copy because the next round
        // starts afresh.
        if (m_fnDone)
            QMetaObject::invokeMethod(
                &m_context, [this, failure, strReason] { m_fnDone(failure, strReason); },
                Qt::QueuedConnection);
    }
    m_cvIdle.notify_all();
}

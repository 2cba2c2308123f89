/*
 * Worker threads paint queued pages while the thread that calls Add and Finish writes out the
 * results. Add gives a page a sequence number and puts it in m_todo; a worker paints it without
 * the lock and leaves a CDone under the same number in m_done, which WriteInOrder takes strictly
 * upwards. m_mutex guards both containers, the counters and the flags; m_cvWork wakes workers and
 * m_cvDone the writing thread. Finish comes after the last Add, since it stops the workers.
 */
#include "gdi/ParallelPages.h"

#include "gdi/PainterDC.h"

#include <algorithm>
#include <sched.h>

namespace {

// One page of the job's device, drawn into its bytes on the thread that paints it.
class CEncodingDevice : public CPageDevice {
public:
    explicit CEncodingDevice(const CPageDevice& device) : m_device(device) {}

    QPainter* BeginPage(int nPage) override {
        m_pEncoder = m_device.NewPageEncoder(nPage);
        if (!m_pEncoder) {
            m_strError = QStringLiteral("cannot draw page %1 apart").arg(nPage);
            return nullptr;
        }
        return m_pEncoder->Begin(&m_strError);
    }
    bool EndPage(int) override {
        const bool bOk = m_pEncoder && m_pEncoder->End(&m_bytes, &m_strError);
        m_pEncoder.reset();
        return bOk;
    }
    bool Finish() override { return true; }
    double DpiX() const override { return m_device.DpiX(); }
    double DpiY() const override { return m_device.DpiY(); }
    QSizeF SurfaceInches() const override { return m_device.SurfaceInches(); }
    QByteArray TakeBytes() { return std::move(m_bytes); }

private:
    // Shared by the workers and held const; what a page changes, its encoder, bytes and error,
    // lives in this object, of which Run makes one a page.
    const CPageDevice& m_device;
    std::unique_ptr<CPageEncoder> m_pEncoder;
    QByteArray m_bytes;
};

// Counts the cores the calling thread may run on, not those of the machine: 2 for a process held
// to 2 of 64. A failed call gives 1.
int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

} // namespace

int CParallelPages::ThreadsFor(const CPageDevice& device) {
    if (!device.CanDrawPagesApart())
        return std::min({UsableCores(), kMaxThreads, std::max(1, device.MostParts())});
    const qint64 nPageMemory = std::max<qint64>(1, device.PageMemory());
    // With pages of 100 MiB, 512 / 100 gives 5, so 16 usable cores still mean 5 threads. A page
    // larger than the budget gives 0, raised to 1.
    const qint64 nFit = std::max<qint64>(1, kMemoryBudget / nPageMemory);
    return int(std::min<qint64>({UsableCores(), kMaxThreads, nFit}));
}

CParallelPages::CParallelPages(CPageDevice* pDevice, int nThreads, std::function<bool(int)> fnPage)
    : m_pDevice(pDevice), m_fnPage(std::move(fnPage)), m_nLimit(2 * std::max(1, nThreads)) {
    // Settled before the first thread starts, because the loop picks the thread function by
    // m_nParts and RunPart divides by it.
    if (pDevice->Part(0))
        m_nParts = std::max(1, nThreads);
    for (int i = 0; i < std::max(1, nThreads); ++i) {
        if (m_nParts)
            m_threads.emplace_back([this, i] { RunPart(i); });
        else
            m_threads.emplace_back([this] { Run(); });
    }
}

CParallelPages::~CParallelPages() {
    Stop();
}

// The flag does not empty m_todo: both loops look for an item before they heed m_bStop, so queued
// pages are still painted. The join is outside the lock, which the workers need to finish.
void CParallelPages::Stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
        m_cvWork.notify_all();
    }
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

void CParallelPages::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_cvWork.wait(lock, [&] { return !m_todo.empty() || m_bStop; });
        if (m_todo.empty())
            return;
        auto [nSeq, page] = std::move(m_todo.front());
        m_todo.pop_front();
        lock.unlock();
        CDone done;
        done.nPage = page.nPage;
        {
            CEncodingDevice device(*m_pDevice);
            CPainterDC dc(&device);
            done.bOk = PaintComposedPage(&dc, page);
            done.strError = device.GetError();
            if (done.bOk) {
                done.bytes = device.TakeBytes();
                done.pFile = m_pDevice->WriteAside(done.nPage, done.bytes, &done.strError);
                done.bOk = done.pFile != nullptr;
                // Frees the encoded page while it waits its turn, unless PutInPlace will need the
                // bytes.
                if (done.bOk && !done.pFile->IsStraight())
                    done.bytes.clear();
            }
        }
        page = {};
        lock.lock();
        m_done.emplace(nSeq, std::move(done));
        m_cvDone.notify_all();
    }
}

void CParallelPages::RunPart(int nPart) {
    CPageDevice* pPart = m_pDevice->Part(nPart);
    {
        CPainterDC dc(pPart);
        std::unique_lock lock(m_mutex);
        for (;;) {
            auto it = m_todo.end();
            m_cvWork.wait(lock, [&] {
                // With 3 parts, item 7 is for part 1. The lock is held from this search to the
                // erase, so the iterator stays valid.
                it = std::find_if(m_todo.begin(), m_todo.end(),
                                  [&](const auto& item) { return item.first % m_nParts == nPart; });
                return it != m_todo.end() || m_bStop;
            });
            if (it == m_todo.end())
                break;
            auto [nSeq, page] = std::move(*it);
            m_todo.erase(it);
            lock.unlock();
            CDone done;
            done.nPage = page.nPage;
            done.bOk = PaintComposedPage(&dc, page);
            done.strError = pPart->GetError();
            page = {};
            lock.lock();
            m_done.emplace(nSeq, std::move(done));
            m_cvDone.notify_all();
        }
    }
    // Ended on the thread that drew it: the part's fonts belong to this thread.
    if (!pPart->Finish()) {
        const std::lock_guard lock(m_mutex);
        m_bFailed = true;
    }
}

bool CParallelPages::WriteInOrder(std::unique_lock<std::mutex>& lock, qint64 nInFlight) {
    for (;;) {
        const auto it = m_done.find(m_nWritten);
        if (it != m_done.end()) {
            CDone done = std::move(it->second);
            m_done.erase(it);
            ++m_nWritten;
            // After a failure, results are discarded but still counted, so that the wait for no
            // pages in flight in Finish can end.
            if (m_bFailed)
                continue;
            lock.unlock();
            if (!done.bOk)
                m_pDevice->SetError(done.strError);
            const bool bOk =
                done.bOk &&
                (m_nParts || m_pDevice->PutInPlace(done.nPage, done.pFile.get(), done.bytes)) &&
                (!m_fnPage || m_fnPage(done.nPage));
            done.pFile.reset();
            lock.lock();
            if (!bOk) {
                // The pages no thread has taken yet are never drawn; they count as done, for
                // a part's thread may have drawn a later page than one of them.
                m_bFailed = true;
                for (const auto& item : m_todo)
                    m_done.emplace(item.first, CDone{});
                m_todo.clear();
            }
            continue;
        }
        // Add passes m_nLimit - 1 to leave room for its page: 4 threads give a limit of 8, so it
        // waits until 7 or fewer are in flight.
        if (m_nAdded - m_nWritten <= nInFlight)
            return !m_bFailed;
        m_cvDone.wait(lock);
    }
}

bool CParallelPages::Add(CComposedPage page) {
    std::unique_lock lock(m_mutex);
    if (!WriteInOrder(lock, m_nLimit - 1))
        return false;
    m_todo.emplace_back(m_nAdded++, std::move(page));
    // A part's page is for its own thread only.
    if (m_nParts)
        m_cvWork.notify_all();
    else
        m_cvWork.notify_one();
    return true;
}

bool CParallelPages::Finish() {
    std::unique_lock lock(m_mutex);
    // Parts are ended only after Stop sets the flag, so one can still fail after this result;
    // hence the second look at m_bFailed below.
    const bool bOk = WriteInOrder(lock, 0);
    lock.unlock();
    Stop();
    // A part that could not be ended fails the job.
    const std::lock_guard relock(m_mutex);
    return bOk && !m_bFailed;
}

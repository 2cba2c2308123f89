// Composed pages of a device whose pages are files of their own, drawn, encoded and written
// aside on threads of their own; the files are put in place, and the job told of each page, in
// page order on the thread that hands the pages over, so a page's file appears only once every
// page before it has. A device split into parts has a thread for each part instead, which
// draws that part's pages in turn and ends the part.
#pragma once

#include "gdi/ComposedPage.h"
#include "gdi/OutputFile.h"
#include "gdi/PageDevice.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class CParallelPages {
public:
    // The threads that draw pDevice's pages: as many as this process may run on, at most
    // kMaxThreads and as many pages as fit in kMemoryBudget at once, or as many parts as the
    // job pays for; 1 (draw in turn) for a device that can do neither.
    static int ThreadsFor(const CPageDevice& device);
    static constexpr int kMaxThreads = 8;
    static constexpr qint64 kMemoryBudget = 512ll * 1024 * 1024;

    // fnPage, if given, is told each page written and may end the job by returning false. A
    // device split into parts has nThreads parts.
    CParallelPages(CPageDevice* pDevice, int nThreads, std::function<bool(int nPage)> fnPage);
    // Waits for the threads; pages not yet written are dropped.
    ~CParallelPages();
    CParallelPages(const CParallelPages&) = delete;
    CParallelPages& operator=(const CParallelPages&) = delete;

    // Writes the pages that are done, then hands the page over, waiting while twice the
    // threads' pages are on their way; false once a page failed or the job was ended.
    bool Add(CComposedPage page);
    // Writes the rest; false when a page failed or the job was ended.
    bool Finish();

private:
    struct CDone {
        int nPage = 0;
        bool bOk = false;
        // Kept only for a file that is written into when put in place.
        QByteArray bytes;
        std::unique_ptr<COutputFile> pFile;
        QString strError;
    };
    void Run();
    void RunPart(int nPart);
    // Writes the done pages that are next in order until at most nInFlight pages are on their
    // way; lock is held on entry and on return.
    bool WriteInOrder(std::unique_lock<std::mutex>& lock, qint64 nInFlight);
    void Stop();

    CPageDevice* m_pDevice;
    std::function<bool(int)> m_fnPage;
    qint64 m_nLimit;
    std::mutex m_mutex;
    std::condition_variable m_cvWork;
    std::condition_variable m_cvDone;
    std::deque<std::pair<qint64, CComposedPage>> m_todo;
    std::map<qint64, CDone> m_done;
    qint64 m_nAdded = 0;   // pages handed over
    qint64 m_nWritten = 0; // pages written or dropped, from the first
    int m_nParts = 0;      // of a device split into parts, else 0
    bool m_bFailed = false;
    bool m_bStop = false;
    std::vector<std::thread> m_threads;
};

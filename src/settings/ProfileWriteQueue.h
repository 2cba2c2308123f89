// The window's profile writes, made in order by a thread of their own: values that follow
// closely are merged into one write, which waits its turn for the lock while the window goes on.
#pragma once

#include "settings/ProfileStore.h"
#include "settings/WriteFailure.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class CProfileWriteQueue {
public:
    // fnDone is called on the thread that made the queue, after each queued write, with the
    // failure (eKind None for success) and the store's reason.
    using FnDone = std::function<void(const CWriteFailure&, const QString&)>;
    using CParsedPtr = std::shared_ptr<CProfileStore::CParsed>;
    CProfileWriteQueue(const QByteArray& path, std::chrono::milliseconds lockTimeout,
                       FnDone fnDone);
    // Writes what is still queued, then stops.
    ~CProfileWriteQueue();
    CProfileWriteQueue(const CProfileWriteQueue&) = delete;
    CProfileWriteQueue& operator=(const CProfileWriteQueue&) = delete;

    // How long the thread waits for the next value before it writes (a pause in the typing),
    // and for how long at most once a value is queued, so that what is typed is on disk soon
    // after the last key, however fast the keys come.
    static constexpr std::chrono::milliseconds kQuiet{25};
    static constexpr std::chrono::milliseconds kLongest{80};

    // A later value of a key still queued replaces the earlier one: keystrokes of one field
    // are written together. pBase is the parse the owner reads from, which the thread's store
    // takes when it is of the file as it is.
    void Add(const QString& strSection, const std::vector<std::pair<QString, QString>>& entries,
             const CParsedPtr& pBase);
    bool IsEmpty() const;
    // The value queued for the key, for reads that must see what was typed.
    bool Find(const QString& strSection, const QString& strKey, QString* pstrValue) const;
    // Writes what is queued now, without waiting for a pause, and waits until it is written (or
    // failed).
    void WaitUntilWritten() const;
    // Number of writes the thread made (each may carry many keystrokes).
    int GetWriteCount() const;
    // The parse of the file as the last write left it, once: taken in the same step as its
    // values leave the queue, so that a read finds them in one or the other. *pbWriting tells
    // whether a write is under way.
    CParsedPtr TakeWritten(bool* pbWriting);

private:
    using CClock = std::chrono::steady_clock;
    struct CEntry {
        QString strSection;
        QString strKey;
        QString strValue;
        quint64 nGeneration = 0;
        CClock::time_point tQueued; // when the key was queued, its later values merged in
    };
    void Run();
    // When the batch is due: after a pause, or when its oldest value has waited long enough.
    CClock::time_point DueAt() const;

    QByteArray m_path;
    std::chrono::milliseconds m_lockTimeout;
    FnDone m_fnDone;
    QObject m_context; // queued calls to fnDone go through it, and die with it
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cvWork;
    mutable std::condition_variable m_cvIdle;
    std::vector<CEntry> m_entries; // queued and being written, in order
    quint64 m_nGeneration = 0;
    CClock::time_point m_tLastAdd;
    mutable int m_nWaiters = 0; // a wait wants the queue written now
    bool m_bWriting = false;
    bool m_bStop = false;
    int m_nWrites = 0;
    CParsedPtr m_pBase;
    CParsedPtr m_pWritten;
    std::thread m_thread;
};

// Section and key names as the file compares them: blanks trimmed by the caller, ASCII letters
// without case.
bool SameProfileName(const QString& a, const QString& b);

// Profile writes that could not be made at once (another writer held the lock, or another
// program was still changing the file), written in order by a thread of their own.
#pragma once

#include "settings/WriteFailure.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class CProfileWriteQueue {
public:
    // fnDone is called on the thread that made the queue, after each queued write, with the
    // failure (eKind None for success) and the store's reason.
    using FnDone = std::function<void(const CWriteFailure&, const QString&)>;
    CProfileWriteQueue(const QByteArray& path, std::chrono::milliseconds lockTimeout,
                       FnDone fnDone);
    // Writes what is still queued, then stops.
    ~CProfileWriteQueue();
    CProfileWriteQueue(const CProfileWriteQueue&) = delete;
    CProfileWriteQueue& operator=(const CProfileWriteQueue&) = delete;

    // A later value of a key still queued replaces the earlier one: keystrokes of one field
    // are written together.
    void Add(const QString& strSection, const std::vector<std::pair<QString, QString>>& entries);
    bool IsEmpty() const;
    // The value queued for the key, for reads that must see what was typed.
    bool Find(const QString& strSection, const QString& strKey, QString* pstrValue) const;
    // Waits until everything queued is written (or failed).
    void WaitUntilWritten() const;
    // Number of writes the thread made (each may carry many keystrokes).
    int GetWriteCount() const;

private:
    struct CEntry {
        QString strSection;
        QString strKey;
        QString strValue;
        quint64 nGeneration = 0;
    };
    void Run();

    QByteArray m_path;
    std::chrono::milliseconds m_lockTimeout;
    FnDone m_fnDone;
    QObject m_context; // queued calls to fnDone go through it, and die with it
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cvWork;
    mutable std::condition_variable m_cvIdle;
    std::vector<CEntry> m_entries; // queued and being written, in order
    quint64 m_nGeneration = 0;
    bool m_bWriting = false;
    bool m_bStop = false;
    int m_nWrites = 0;
    std::thread m_thread;
};

// Section and key names as the file compares them: blanks trimmed by the caller, ASCII letters
// without case.
bool SameProfileName(const QString& a, const QString& b);

// The lock that every writer of one profile takes, and the stamp of the last file a writer left.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <sys/types.h>

class CProfileLock {
public:
    enum EResult {
        Taken,
        Busy,     // another writer holds it and no wait was allowed
        TimedOut, // another writer held it for longer than the timeout
        Failed,   // the system refused a step: Errno and Reason say why
    };

    CProfileLock() = default;
    // Unlocks. A lock file that this lock made is removed again unless KeepFile was called, so
    // that a refused write leaves nothing behind; one in the runtime folder always goes.
    ~CProfileLock();
    CProfileLock(const CProfileLock&) = delete;
    CProfileLock& operator=(const CProfileLock&) = delete;

    // Locks the profile named base in the directory nDirFd. The lock file lives beside it; one
    // there that is not a plain file of this user's (another user's, a link, a FIFO, a folder)
    // is not used, and the lock is taken in the user's own runtime folder instead. Waiters
    // sleep in the kernel and are woken as the lock is released, not polled. A timeout of 0
    // only tries.
    EResult Acquire(int nDirFd, const QByteArray& base, std::chrono::milliseconds timeout);
    int Errno() const { return m_nErrno; }
    QString Reason() const { return m_strReason; }
    // True when the lock is not the one beside the profile.
    bool IsInRuntimeFolder() const { return m_bRuntime; }
    void KeepFile() { m_bKeep = true; }

    // What the last writer recorded of the file it left: its identity and a hash of its bytes.
    struct CStamp {
        bool bValid = false;
        dev_t nDev = 0;
        ino_t nIno = 0;
        off_t nSize = 0;
        long long nMtimeSec = 0;
        long nMtimeNsec = 0;
        quint64 nHash = 0;
        bool bEndsWithBreak = false;
    };
    CStamp ReadStamp() const;
    void WriteStamp(const CStamp& stamp) const;

    // The folder where the lock is taken when the one beside the profile cannot be used:
    // $XDG_RUNTIME_DIR when it is this user's alone, or a folder of the user's made 0700.
    static QByteArray RuntimeFolder(int* pnErrno);

private:
    EResult Open(int nDirFd, const QByteArray& name, bool bRuntime);
    EResult Wait(std::chrono::milliseconds timeout);
    void Release();

    int m_nFd = -1;
    int m_nDirFd = -1; // where the lock file's name is, for its removal
    QByteArray m_name;
    bool m_bMade = false;
    bool m_bKeep = false;
    bool m_bRuntime = false;
    int m_nErrno = 0;
    QString m_strReason;
};

// FNV-1a on eight bytes at a time: quick, and the same in every process (Qt's own hash is
// seeded per process).
quint64 ProfileBytesHash(const QByteArray& bytes);

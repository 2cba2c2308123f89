#include "ProfileLock.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kOpenFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

// Interrupts a blocking flock when a wait is over; it has nothing else to do.
void OnLockTimer(int) {}

// The signal that ends a wait, or 0 when the program uses it for something of its own (the
// wait then polls).
int LockTimerSignal() {
    static const int s_nSignal = [] {
        const int nSignal = SIGRTMIN + 5;
        struct sigaction old = {};
        if (::sigaction(nSignal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
            return 0;
        struct sigaction action = {};
        action.sa_handler = OnLockTimer;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: the flock must return
        return ::sigaction(nSignal, &action, nullptr) == 0 ? nSignal : 0;
    }();
    return s_nSignal;
}

timespec Span(std::chrono::nanoseconds ns) {
    return timespec{time_t(ns.count() / 1000000000), long(ns.count() % 1000000000)};
}

// flock(LOCK_EX) that gives up at the deadline. The kernel wakes a waiter as soon as the lock
// is free, so a window waiting here is not outrun by writers that try again every moment.
bool LockUntil(int fd, std::chrono::steady_clock::time_point tDeadline, bool* pTimedOut) {
    using namespace std::chrono;
    *pTimedOut = false;
    const int nSignal = LockTimerSignal();
    timer_t timer = {};
    bool bTimer = false;
    sigset_t oldMask;
    if (nSignal != 0) {
        sigevent event = {};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = nSignal;
        event._sigev_un._tid = ::gettid();
        bTimer = ::timer_create(CLOCK_MONOTONIC, &event, &timer) == 0;
    }
    if (bTimer) {
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, nSignal);
        ::pthread_sigmask(SIG_UNBLOCK, &unblock, &oldMask);
        const auto remaining = std::max<nanoseconds>(tDeadline - steady_clock::now(), 1ms);
        // Repeats, so that a signal that came just before the flock began costs one period.
        itimerspec timeout = {Span(20ms), Span(remaining)};
        ::timer_settime(timer, 0, &timeout, nullptr);
    }
    bool bOk = false;
    for (;;) {
        if (::flock(fd, bTimer ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) {
            bOk = true;
            break;
        }
        const int nErr = errno;
        if (nErr != EINTR && nErr != EWOULDBLOCK) {
            errno = nErr;
            break;
        }
        if (steady_clock::now() >= tDeadline) {
            *pTimedOut = true;
            break;
        }
        if (!bTimer)
            std::this_thread::sleep_for(1ms);
    }
    const int nErr = errno;
    if (bTimer) {
        ::timer_delete(timer);
        ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    }
    errno = nErr;
    return bOk;
}

bool IsOwnPlainFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
           (st.st_mode & 077) == 0;
}

bool IsOwnPrivateFolder(const QByteArray& dir) {
    struct stat st;
    return ::lstat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

quint64 ProfileBytesHash(const QByteArray& bytes) {
    // Eight bytes a step (each write hashes the whole file twice), then the rest one by one.
    const char* p = bytes.constData();
    const size_t n = size_t(bytes.size());
    quint64 nHash = 14695981039346656037ull ^ n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 nWord;
        memcpy(&nWord, p + i, 8);
        nHash ^= nWord;
        nHash *= 1099511628211ull;
        nHash ^= nHash >> 31;
    }
    for (; i < n; ++i) {
        nHash ^= static_cast<unsigned char>(p[i]);
        nHash *= 1099511628211ull;
    }
    return nHash;
}

CProfileLock::~CProfileLock() {
    Release();
}

void CProfileLock::Release() {
    if (m_nFd >= 0) {
        // Removed while still held, and only if the name is still this file: a writer that
        // waited on it finds it gone and opens a new one.
        if ((m_bMade && !m_bKeep) || m_bRuntime) {
            struct stat stFd;
            struct stat stName;
            if (::fstat(m_nFd, &stFd) == 0 &&
                ::fstatat(m_nDirFd, m_name.constData(), &stName, AT_SYMLINK_NOFOLLOW) == 0 &&
                stFd.st_dev == stName.st_dev && stFd.st_ino == stName.st_ino)
                ::unlinkat(m_nDirFd, m_name.constData(), 0);
        }
        ::close(m_nFd);
        m_nFd = -1;
    }
    if (m_nDirFd >= 0)
        ::close(m_nDirFd);
    m_nDirFd = -1;
    m_bMade = false;
}

QByteArray CProfileLock::RuntimeFolder(int* pnErrno) {
    *pnErrno = 0;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && IsOwnPrivateFolder(runtime))
        return runtime;
    const QByteArray dir = "/tmp/zarvok-" + QByteArray::number(::geteuid());
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST) {
        *pnErrno = errno;
        return {};
    }
    // Someone else may have made it first: it must be this user's, and no one else's to enter.
    if (!IsOwnPrivateFolder(dir)) {
        *pnErrno = EPERM;
        return {};
    }
    return dir;
}

// Taken: open and fit to lock; Busy: there but not usable (another user's, a link, not a
// file); Failed: the system refused.
CProfileLock::EResult CProfileLock::Open(int nDirFd, const QByteArray& name, bool bRuntime) {
    Release();
    m_bRuntime = bRuntime;
    m_name = name;
    m_nDirFd = ::fcntl(nDirFd, F_DUPFD_CLOEXEC, 0);
    if (m_nDirFd < 0) {
        m_nErrno = errno;
        m_strReason = QStringLiteral("cannot open its folder: %1").arg(strerror(m_nErrno));
        return Failed;
    }
    for (int nTry = 0; nTry < 100; ++nTry) {
        m_nFd = ::openat(m_nDirFd, name.constData(), kOpenFlags | O_CREAT | O_EXCL, 0600);
        m_bMade = m_nFd >= 0;
        if (m_nFd < 0 && errno == EEXIST)
            m_nFd = ::openat(m_nDirFd, name.constData(), kOpenFlags);
        if (m_nFd >= 0)
            break;
        m_nErrno = errno;
        if (m_nErrno == ENOENT)
            continue; // removed between the two opens
        struct stat st;
        const bool bThere = ::fstatat(m_nDirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (m_nErrno == ELOOP || m_nErrno == EISDIR || m_nErrno == ENXIO ||
            ((m_nErrno == EACCES || m_nErrno == EPERM) && bThere)) {
            m_strReason = QStringLiteral("its lock file is not a file of this user's");
            return Busy; // not usable
        }
        m_strReason = QStringLiteral("cannot open its lock file: %1").arg(strerror(m_nErrno));
        return Failed;
    }
    if (m_nFd < 0)
        return Failed;
    struct stat st;
    if (::fstat(m_nFd, &st) != 0) {
        m_nErrno = errno;
        m_strReason = QStringLiteral("cannot open its lock file: %1").arg(strerror(m_nErrno));
        return Failed;
    }
    if (!IsOwnPlainFile(st)) {
        m_strReason = QStringLiteral("its lock file is not a file of this user's");
        ::close(m_nFd);
        m_nFd = -1;
        m_bMade = false;
        return Busy;
    }
    return Taken;
}

CProfileLock::EResult CProfileLock::Wait(std::chrono::milliseconds timeout) {
    if (::flock(m_nFd, LOCK_EX | LOCK_NB) == 0)
        return Taken;
    if (errno != EWOULDBLOCK && errno != EINTR) {
        m_nErrno = errno;
        m_strReason = QStringLiteral("cannot lock it: %1").arg(strerror(m_nErrno));
        return Failed;
    }
    if (timeout.count() <= 0)
        return Busy;
    bool bTimedOut = false;
    if (LockUntil(m_nFd, std::chrono::steady_clock::now() + timeout, &bTimedOut))
        return Taken;
    m_nErrno = bTimedOut ? 0 : errno;
    m_strReason = bTimedOut ? QStringLiteral("another process keeps it locked")
                            : QStringLiteral("cannot lock it: %1").arg(strerror(m_nErrno));
    return bTimedOut ? TimedOut : Failed;
}

CProfileLock::EResult CProfileLock::Acquire(int nDirFd, const QByteArray& base,
                                            std::chrono::milliseconds timeout) {
    using namespace std::chrono;
    m_nErrno = 0;
    m_strReason.clear();
    m_bKeep = false;
    const auto tDeadline = steady_clock::now() + timeout;
    for (;;) {
        EResult eResult = Open(nDirFd, "." + base + ".lock", false);
        if (eResult == Busy) {
            // Not ours to lock: a lock of the user's own in the runtime folder, named after the
            // profile's folder and name.
            int nErr = 0;
            const QByteArray runtime = RuntimeFolder(&nErr);
            struct stat stDir;
            if (runtime.isEmpty() || ::fstat(nDirFd, &stDir) != 0) {
                m_nErrno = nErr != 0 ? nErr : errno;
                m_strReason = QStringLiteral("its lock file is not a file of this user's, and "
                                             "no private folder can hold another: %1")
                                  .arg(strerror(m_nErrno));
                Release();
                return Failed;
            }
            const int nRunFd = ::open(runtime.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (nRunFd < 0) {
                m_nErrno = errno;
                m_strReason = QStringLiteral("cannot open %1: %2")
                                  .arg(QString::fromLocal8Bit(runtime), strerror(m_nErrno));
                Release();
                return Failed;
            }
            char szName[96];
            std::snprintf(szName, sizeof(szName), "zarvok-%llx-%llx-%016llx.lock",
                          static_cast<unsigned long long>(stDir.st_dev),
                          static_cast<unsigned long long>(stDir.st_ino),
                          static_cast<unsigned long long>(ProfileBytesHash(base)));
            eResult = Open(nRunFd, szName, true);
            ::close(nRunFd);
            if (eResult == Busy) {
                m_strReason = QStringLiteral("neither its lock file nor the one in %1 is a "
                                             "file of this user's")
                                  .arg(QString::fromLocal8Bit(runtime));
                Release();
                return Failed;
            }
        }
        if (eResult != Taken) {
            Release();
            return eResult;
        }
        const auto remaining = duration_cast<milliseconds>(tDeadline - steady_clock::now());
        eResult = Wait(timeout.count() <= 0 ? 0ms : std::max(remaining, 1ms));
        if (eResult != Taken) {
            // Made for this write and not used: removed, as a refused write leaves nothing.
            Release();
            return eResult;
        }
        // The last holder may have removed the file while this one waited on it.
        struct stat stFd;
        struct stat stName;
        if (::fstat(m_nFd, &stFd) == 0 &&
            ::fstatat(m_nDirFd, m_name.constData(), &stName, AT_SYMLINK_NOFOLLOW) == 0 &&
            stFd.st_dev == stName.st_dev && stFd.st_ino == stName.st_ino)
            return Taken;
        m_bMade = false;
        if (timeout.count() > 0 && steady_clock::now() >= tDeadline) {
            Release();
            m_strReason = QStringLiteral("another process keeps it locked");
            return TimedOut;
        }
    }
}

CProfileLock::CStamp CProfileLock::ReadStamp() const {
    CStamp stamp;
    char buf[256] = {};
    const ssize_t n = ::pread(m_nFd, buf, sizeof(buf) - 1, 0);
    if (n <= 0)
        return stamp;
    unsigned long long nDev = 0;
    unsigned long long nIno = 0;
    long long nSize = 0;
    unsigned long long nHash = 0;
    int nBreak = 0;
    if (std::sscanf(buf, "zarvok-stamp 1 %llu %llu %lld %lld %ld %llx %d\n", &nDev, &nIno, &nSize,
                    &stamp.nMtimeSec, &stamp.nMtimeNsec, &nHash, &nBreak) != 7)
        return stamp;
    stamp.bValid = true;
    stamp.nDev = dev_t(nDev);
    stamp.nIno = ino_t(nIno);
    stamp.nSize = off_t(nSize);
    stamp.nHash = nHash;
    stamp.bEndsWithBreak = nBreak != 0;
    return stamp;
}

void CProfileLock::WriteStamp(const CStamp& stamp) const {
    char buf[256];
    const int n = std::snprintf(
        buf, sizeof(buf), "zarvok-stamp 1 %llu %llu %lld %lld %ld %llx %d\n",
        static_cast<unsigned long long>(stamp.nDev), static_cast<unsigned long long>(stamp.nIno),
        static_cast<long long>(stamp.nSize), stamp.nMtimeSec, stamp.nMtimeNsec,
        static_cast<unsigned long long>(stamp.nHash), stamp.bEndsWithBreak ? 1 : 0);
    // Best effort: a stamp that is missing or torn only makes the next writer check the file
    // more slowly.
    if (n <= 0 || ::pwrite(m_nFd, buf, size_t(n), 0) != n)
        return;
    [[maybe_unused]] const int nIgnored = ::ftruncate(m_nFd, n);
}

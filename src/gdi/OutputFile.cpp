#include "gdi/OutputFile.h"

#include <QRandomGenerator>

#include <climits>
#include <cstdlib>

namespace {

// The name a dangling symbolic link points to, through a chain of links: writing there
// creates the file and keeps the link, as a shell redirection does.
bool FollowDanglingLink(const QByteArray& path, QByteArray* pTarget) {
    QByteArray current = path;
    for (int nHops = 0; nHops < 40; ++nHops) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(current.constData(), buf, sizeof(buf));
        if (n < 0) {
            if (errno != EINVAL && errno != ENOENT)
                return false;
            *pTarget = current;
            return true;
        }
        if (size_t(n) >= sizeof(buf)) {
            errno = ENAMETOOLONG;
            return false;
        }
        QByteArray link(buf, n);
        if (!link.startsWith('/'))
            link.prepend(current.left(current.lastIndexOf('/') + 1));
        current = link;
    }
    errno = ELOOP;
    return false;
}

} // namespace

bool CFdWriter::OpenFd(int nFd) {
    m_nFd = nFd;
    m_nErr = 0;
    m_buffer.clear();
    return open(QIODevice::WriteOnly);
}

bool CFdWriter::Flush() {
    const bool bOk = m_nErr == 0 && WriteOut(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return bOk;
}

bool CFdWriter::WriteOut(const char* pData, qint64 nSize) {
    while (nSize > 0) {
        const ssize_t nWritten = ::write(m_nFd, pData, size_t(nSize));
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0) {
            m_nErr = nWritten < 0 ? errno : EIO;
            setErrorString(ErrnoReason(m_nErr));
            return false;
        }
        pData += nWritten;
        nSize -= nWritten;
    }
    return true;
}

qint64 CFdWriter::writeData(const char* pData, qint64 nSize) {
    if (m_nErr != 0)
        return -1;
    if (m_buffer.size() + nSize > kBufferSize) {
        if (!Flush())
            return -1;
        // A large block goes out as it is.
        if (nSize >= kBufferSize)
            return WriteOut(pData, nSize) ? nSize : -1;
    }
    m_buffer.append(pData, nSize);
    return nSize;
}

COutputFile::COutputFile(const QByteArray& path) : m_path(path) {}

COutputFile::~COutputFile() {
    m_writer.close();
    if (m_nFd >= 0)
        ::close(m_nFd);
    if (!m_aside.isEmpty())
        ::unlink(m_aside.constData());
}

bool COutputFile::Fail(int nErr) {
    m_strReason = ErrnoReason(nErr);
    return false;
}

QString COutputFile::GetReason() const {
    if (!m_strReason.isEmpty())
        return m_strReason;
    return m_writer.Errno() != 0 ? ErrnoReason(m_writer.Errno()) : QString();
}

bool COutputFile::Open() {
    if (m_path.isEmpty())
        return Fail(ENOENT);
    // stat, not a path of our own making: the kernel follows every kind of link, those under
    // /proc (/dev/stdout) included.
    struct stat st;
    if (::stat(m_path.constData(), &st) == 0) {
        if (S_ISREG(st.st_mode)) {
            char* pszReal = ::realpath(m_path.constData(), nullptr);
            if (!pszReal)
                return Fail(errno);
            const QByteArray target(pszReal);
            std::free(pszReal);
            if (!OpenAside(target, &st))
                return false;
        } else {
            m_bStraight = true;
            // O_TRUNC is void for a device or a FIFO; a directory refuses to open (EISDIR).
            m_nFd = ::open(m_path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
            if (m_nFd < 0)
                return Fail(errno);
        }
    } else {
        if (errno != ENOENT)
            return Fail(errno);
        QByteArray target;
        if (!FollowDanglingLink(m_path, &target) || !OpenAside(target, nullptr))
            return m_strReason.isEmpty() ? Fail(errno) : false;
    }
    if (!m_writer.OpenFd(m_nFd))
        return Fail(EBADF);
    return true;
}

bool COutputFile::OpenAside(const QByteArray& target, const struct stat* pOld) {
    const qsizetype nSlash = target.lastIndexOf('/');
    const QByteArray dir = target.left(nSlash + 1);
    const QByteArray base = target.mid(nSlash + 1);
    for (int nTry = 0; nTry < 100 && m_nFd < 0; ++nTry) {
        // Hidden, and marked as the profile store marks its own.
        const QByteArray aside =
            dir + '.' + base + ".zarvok-writing-" +
            QByteArray::number(QRandomGenerator::global()->generate() | 0x10000000u, 16);
        // 0666: the kernel applies the umask (and a default ACL) to a new file, as for any.
        m_nFd = ::open(aside.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_nFd >= 0)
            m_aside = aside;
        else if (errno != EEXIST)
            return Fail(errno);
    }
    if (m_nFd < 0)
        return Fail(EEXIST);
    if (pOld) {
        if (::fchmod(m_nFd, pOld->st_mode & 07777) != 0)
            return Fail(errno);
        if (pOld->st_uid != ::geteuid() || pOld->st_gid != ::getegid()) {
            // Only possible for a privileged user; keep the file its owner's. Best effort.
            [[maybe_unused]] const int nIgnored = ::fchown(m_nFd, pOld->st_uid, pOld->st_gid);
        }
    }
    m_target = target;
    return true;
}

bool COutputFile::Commit() {
    if (m_nFd < 0)
        return m_strReason.isEmpty() ? Fail(EBADF) : false;
    // Flushed and checked before the rename, which does not notice a failing last buffer.
    m_writer.Flush();
    if (!IsOk())
        return false;
    m_writer.close();
    if (!m_bStraight && ::fsync(m_nFd) != 0)
        return Fail(errno);
    const int nClosed = ::close(m_nFd);
    m_nFd = -1;
    if (nClosed != 0)
        return Fail(errno);
    if (m_bStraight)
        return true;
    if (::rename(m_aside.constData(), m_target.constData()) != 0)
        return Fail(errno);
    m_aside.clear();
    return true;
}

bool COutputFile::Sync() {
    if (m_nFd < 0)
        return m_strReason.isEmpty() ? Fail(EBADF) : false;
    m_writer.Flush();
    if (!IsOk())
        return false;
    if (!m_bStraight && ::fsync(m_nFd) != 0)
        return Fail(errno);
    return true;
}

QByteArray PathSuffix(const QByteArray& path) {
    const qsizetype nDot = path.lastIndexOf('.');
    if (nDot < 0 || nDot < path.lastIndexOf('/'))
        return {};
    return path.mid(nDot + 1).toLower();
}

// Files named by the bytes of their path, as the command line gives them: a Linux file name
// need not be UTF-8, and text (QString) cannot hold the bytes that are not.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Writes into a descriptor that it does not own, through a buffer of its own. A write that
// fails keeps the system's reason; QFile loses it when a write stops short, as on a disk that
// fills up.
class CFdWriter : public QIODevice {
public:
    bool OpenFd(int nFd);
    // Writes out what is buffered; false with Errno.
    bool Flush();
    // The error of the first write that failed, or 0.
    int Errno() const { return m_nErr; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* pData, qint64 nSize) override;

private:
    bool WriteOut(const char* pData, qint64 nSize);

    static constexpr qsizetype kBufferSize = 64 * 1024;
    int m_nFd = -1;
    int m_nErr = 0;
    QByteArray m_buffer;
};

// An output file. A regular file, or a name that does not exist yet, is written aside and
// renamed into place by Commit, so that a failed job leaves what was there; a symbolic link is
// followed (its target is replaced, the link stays). Anything else (a device, a FIFO, a
// terminal) cannot be replaced and is written straight into, as cp and a shell redirection do.
class COutputFile {
public:
    explicit COutputFile(const QByteArray& path);
    // An output that was not committed leaves nothing aside.
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Opens for writing; for a FIFO this waits for a reader. False with GetReason.
    bool Open();
    // Where the content goes, once open.
    QIODevice* GetDevice() { return &m_writer; }
    // Writes out what is buffered and puts the file in place; false with GetReason.
    bool Commit();
    // Writes out what is buffered and makes it durable aside, so that a Commit after it only
    // puts the file in place (another thread may do that); false with GetReason.
    bool Sync();
    // No write has failed so far.
    bool IsOk() const { return m_strReason.isEmpty() && m_writer.Errno() == 0; }
    // Why the last step failed, such as "No space left on device".
    QString GetReason() const;
    bool IsStraight() const { return m_bStraight; }

private:
    bool Fail(int nErr);
    bool OpenAside(const QByteArray& target, const struct stat* pOld);

    QByteArray m_path;
    QByteArray m_target; // the name the aside file is renamed to
    QByteArray m_aside;  // the aside file, while it exists
    int m_nFd = -1;
    bool m_bStraight = false;
    CFdWriter m_writer;
    QString m_strReason;
};

// Writes all of nSize bytes: a short write (the disk filling up) is followed by one that fails
// and so sets the device's reason. False once a write fails.
inline bool WriteAll(QIODevice* pDevice, const char* pData, qint64 nSize) {
    while (nSize > 0) {
        const qint64 nWritten = pDevice->write(pData, nSize);
        if (nWritten <= 0)
            return false;
        pData += nWritten;
        nSize -= nWritten;
    }
    return true;
}

// The lower-case extension of a path's file name ("pdf"), empty when it has none.
QByteArray PathSuffix(const QByteArray& path);

// The rest is inline: zarvok-profile links the settings only.

inline QString ErrnoReason(int nErr) {
    return QString::fromLocal8Bit(std::strerror(nErr));
}

// Why the profile at path cannot be read, or an empty string when it can or does not exist
// (*pbExists tells which). Never blocks: what is not a regular file, such as a FIFO that
// nobody writes, is refused without being opened.
inline QString ProfileReadProblem(const QByteArray& path, bool* pbExists) {
    *pbExists = false;
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return errno == ENOENT ? QString() : ErrnoReason(errno);
    *pbExists = true;
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("it is a directory, not a regular file");
    if (!S_ISREG(st.st_mode)) {
        const char* pszKind = S_ISFIFO(st.st_mode)   ? "a FIFO"
                              : S_ISCHR(st.st_mode)  ? "a character device"
                              : S_ISBLK(st.st_mode)  ? "a block device"
                              : S_ISSOCK(st.st_mode) ? "a socket"
                                                     : "of an unknown kind";
        return QStringLiteral("it is not a regular file but %1").arg(QLatin1String(pszKind));
    }
    // O_NONBLOCK: a FIFO put there since the check must not hang the tool either.
    const int nFd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (nFd < 0)
        return ErrnoReason(errno);
    struct stat stOpen;
    const bool bRegular = ::fstat(nFd, &stOpen) == 0 && S_ISREG(stOpen.st_mode);
    ::close(nFd);
    return bRegular ? QString() : QStringLiteral("it is not a regular file");
}

// The text that names the file at path for code that takes text (the profile store). A path
// that is not UTF-8 becomes /proc/self/fd/N of a descriptor opened here on the file itself,
// which the kernel resolves to the very bytes, symbolic links followed; *pnFd is that
// descriptor (-1 when none was needed), for the caller to close. Empty when the file cannot be
// reached (errno says why).
inline QString TextPathOf(const QByteArray& path, int* pnFd) {
    *pnFd = -1;
    const QString strPath = QFile::decodeName(path);
    if (QFile::encodeName(strPath) == path)
        return strPath;
    *pnFd = ::open(path.constData(), O_PATH | O_CLOEXEC);
    if (*pnFd < 0)
        return QString();
    return QStringLiteral("/proc/self/fd/%1").arg(*pnFd);
}

// Standard output written out at the end of a tool: a full disk or a closed pipe there is a
// failure like any other. nStatus is what the tool would return; a failure already told
// stays as it is.
inline int FinishStandardOutput(const char* pszTool, int nStatus) {
    errno = 0;
    const bool bFlushed = std::fflush(stdout) == 0;
    const int nErr = errno;
    if (nStatus != 0 || (bFlushed && !std::ferror(stdout)))
        return nStatus;
    std::fprintf(stderr, "%s: cannot write the standard output: %s\n", pszTool,
                 nErr ? std::strerror(nErr) : "write error");
    return 1;
}

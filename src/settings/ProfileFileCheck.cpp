#include "settings/ProfileFileCheck.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsBadControl(unsigned char c) {
    // Tab, line endings, form feed and the old end-of-file mark are a text's; the escape of
    // some editors' colours too.
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1a && c != 0x1b;
}

bool LooksLikeUtf16(const QByteArray& bytes) {
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff"))
        return true;
    // Without a mark: ASCII in UTF-16 puts a NUL in every other byte.
    const qsizetype n = std::min<qsizetype>(bytes.size(), 512) & ~qsizetype(1);
    if (n < 4)
        return false;
    int nEvenNul = 0;
    int nOddNul = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        nEvenNul += bytes[i] == '\0';
        nOddNul += bytes[i + 1] == '\0';
    }
    const int nPairs = int(n / 2);
    return std::max(nEvenNul, nOddNul) * 10 >= nPairs * 8 &&
           std::min(nEvenNul, nOddNul) * 10 <= nPairs;
}

bool HasSectionLine(const QByteArray& bytes) {
    qsizetype nStart = 0;
    while (nStart < bytes.size()) {
        qsizetype nEnd = bytes.indexOf('\n', nStart);
        if (nEnd < 0)
            nEnd = bytes.size();
        const QByteArray line = bytes.mid(nStart, nEnd - nStart).trimmed();
        if (line.startsWith('[') && line.indexOf(']') > 0)
            return true;
        nStart = nEnd + 1;
    }
    return false;
}

} // namespace

CProfileFileCheck::EResult CProfileFileCheck::CheckText(const QByteArray& bytesIn) {
    if (LooksLikeUtf16(bytesIn))
        return EResult::Utf16;
    QByteArray bytes = bytesIn;
    const bool bMarked = bytes.startsWith("\xef\xbb\xbf");
    if (bMarked)
        bytes.remove(0, 3);
    if (bytes.trimmed().isEmpty())
        return EResult::Ok;
    // A stray NUL or control code in a hand-edited file is kept and passed over by the reader;
    // one in every few dozen bytes is no text.
    qsizetype nControls = 0;
    for (const char c : bytes)
        nControls += IsBadControl(static_cast<unsigned char>(c));
    if (nControls * 32 > bytes.size())
        return EResult::Binary;
    if (bMarked && !QUtf8StringView(bytes).isValidUtf8())
        return EResult::BadUtf8;
    return HasSectionLine(bytes) ? EResult::Ok : EResult::NotProfile;
}

bool CProfileFileCheck::IsWritable(const QByteArray& path) {
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return false;
    // A file without write bits is meant to stay as it is, for root too.
    if ((st.st_mode & 0222) == 0 || ::access(path.constData(), W_OK) != 0)
        return false;
    // The store replaces the file: the folder it is in (behind a link, the link's target's)
    // must take a new file.
    const QByteArray real = QFile::encodeName(QFileInfo(QFile::decodeName(path)).canonicalPath());
    return !real.isEmpty() && ::access(real.constData(), W_OK | X_OK) == 0;
}

CProfileFileCheck::CResult CProfileFileCheck::Check(const QByteArray& path) {
    CResult result;
    auto fail = [&](EResult eResult, int nErrno = 0) {
        result.eResult = eResult;
        result.nErrno = nErrno;
        return result;
    };
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? fail(EResult::Missing, errno)
                                                   : fail(EResult::Unreadable, errno);
    if (S_ISDIR(st.st_mode))
        return fail(EResult::Directory);
    if (!S_ISREG(st.st_mode))
        return fail(EResult::NotRegularFile);
    // Non-blocking, and checked again once open: a FIFO put in its place meanwhile must not
    // hold the window.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(EResult::Unreadable, errno);
    struct stat stOpen;
    if (::fstat(fd, &stOpen) != 0 || !S_ISREG(stOpen.st_mode)) {
        ::close(fd);
        return fail(EResult::NotRegularFile);
    }
    if (stOpen.st_size > kMaxProfileFileBytes) {
        ::close(fd);
        return fail(EResult::TooLarge);
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(stOpen.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int nErr = errno;
            ::close(fd);
            return fail(EResult::Unreadable, nErr);
        }
        if (n == 0)
            break;
        bytes.append(buf, n);
        if (bytes.size() > kMaxProfileFileBytes) {
            ::close(fd);
            return fail(EResult::TooLarge);
        }
    }
    ::close(fd);
    if (const EResult eText = CheckText(bytes); eText != EResult::Ok)
        return fail(eText);
    if (!IsWritable(path))
        return fail(stOpen.st_uid == ::geteuid() ? EResult::ReadOnly : EResult::OtherUsersFile);
    return result;
}

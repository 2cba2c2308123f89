/*
 * Stores pictures in a folder beside a profile, each under the SHA-256 of its bytes plus a type
 * suffix, and reads them back by that name. Add and Read both reach the folder through OpenFolder
 * and then work relative to its descriptor, so the folder checked is the folder used even if its
 * path is renamed meanwhile. Read hashes what it got and compares it with the name, which makes
 * the name the only record of what the content should be. ReadPath takes a full path apart and
 * goes through the same checks.
 */
#include "settings/PictureFolder.h"

#include "settings/FdIo.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor when it goes out of scope.
class CFd {
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice, perhaps after the number had been reused.
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Callers may pass null when they don't want the reason. Results decided without a failed system
// call, such as TooLarge or Changed, leave *pErrno as it was.
void SetErrno(int* pErrno, int nErrno) {
    if (pErrno)
        *pErrno = nErrno;
}

} // namespace

// Only the last suffix is dropped: /a/my.card.ini gives /a/my.card-pictures.
CPictureFolder::CPictureFolder(const QByteArray& profilePath) {
    const QFileInfo info(QString::fromLocal8Bit(profilePath));
    const QString strBase = info.completeBaseName();
    m_path =
        QFile::encodeName(info.path() + QLatin1Char('/') + strBase + QStringLiteral("-pictures"));
}

bool CPictureFolder::IsPictureName(const QString& strName) {
    static const QRegularExpression s_re(QStringLiteral("^[0-9a-f]{64}\\.(png|jpg|svg)$"));
    return s_re.match(strName).hasMatch();
}

// The type is not checked here; Add passes the result to IsPictureName, which turns down a type
// such as "gif".
QString CPictureFolder::NameFor(const QByteArray& bytes, const QString& strType) {
    return QString::fromLatin1(
               QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) +
           QLatin1Char('.') + strType;
}

QString CPictureFolder::PathOf(const QString& strName) const {
    if (!IsPictureName(strName) || m_path.isEmpty())
        return {};
    return QFile::decodeName(m_path) + QLatin1Char('/') + strName;
}

int CPictureFolder::OpenFolder(bool bCreate, int* pErrno) const {
    if (m_path.isEmpty()) {
        SetErrno(pErrno, ENOENT);
        return -1;
    }
    // EEXIST is no failure here, whatever holds the name: the open below refuses anything but a
    // real folder.
    if (bCreate && ::mkdir(m_path.constData(), 0700) != 0 && errno != EEXIST) {
        SetErrno(pErrno, errno);
        return -1;
    }
    const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        SetErrno(pErrno, errno);
        return -1;
    }
    // Another user's folder could hand us pictures of theirs.
    struct stat st;
    // Checked on the open descriptor, not the path, so the answer holds for the folder that is
    // then used.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        SetErrno(pErrno, EPERM);
        return -1;
    }
    // mkdir sets the mode only on a new folder, so an existing one open to group or others, say
    // 0755, is tightened before anything is added. Reading leaves the mode alone.
    if (bCreate && (st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        SetErrno(pErrno, errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

CPictureFolder::EResult CPictureFolder::Read(const QString& strName, QByteArray* pBytes,
                                             int* pErrno) const {
    pBytes->clear();
    if (!IsPictureName(strName))
        return EResult::NotAFile;
    int nErrno = 0;
    const CFd folder(OpenFolder(false, &nErrno));
    if (folder.Get() < 0) {
        SetErrno(pErrno, nErrno);
        if (nErrno == ENOENT)
            return EResult::Missing;
        // A link or a non-folder in the folder's place gives ELOOP or ENOTDIR, and OpenFolder
        // reports a foreign owner as EPERM.
        return nErrno == ELOOP || nErrno == ENOTDIR || nErrno == EPERM ? EResult::NotAFile
                                                                       : EResult::SystemError;
    }
    // Non-blocking, so that a FIFO planted under the name does not hang the paint.
    const CFd file(::openat(folder.Get(), QFile::encodeName(strName).constData(),
                            O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0) {
        SetErrno(pErrno, errno);
        if (errno == ENOENT)
            return EResult::Missing;
        return errno == ELOOP ? EResult::NotAFile : EResult::SystemError;
    }
    struct stat st;
    if (::fstat(file.Get(), &st) != 0) {
        SetErrno(pErrno, errno);
        return EResult::SystemError;
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return EResult::NotAFile;
    // Tested before the buffer is allocated, so the size on disk can't ask for more than 16 MiB. A
    // file of exactly that size passes.
    if (st.st_size > kMaxPictureBytes)
        return EResult::TooLarge;
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qint64 nDone = 0;
    while (nDone < st.st_size) {
        const ssize_t n = ::read(file.Get(), bytes.data() + nDone, size_t(st.st_size - nDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            SetErrno(pErrno, errno);
            return EResult::SystemError;
        }
        // The file shrank after fstat; the bytes are cut to what was read, and the hash check then
        // reports Changed.
        if (n == 0)
            break;
        nDone += n;
    }
    bytes.truncate(qsizetype(nDone));
    if (NameFor(bytes, QFileInfo(strName).suffix()) != strName)
        return EResult::Changed;
    *pBytes = bytes;
    return EResult::Ok;
}

CPictureFolder::EResult CPictureFolder::ReadPath(const QString& strPath, QByteArray* pBytes,
                                                 int* pErrno) {
    const QFileInfo info(strPath);
    CPictureFolder folder;
    if (!info.path().endsWith(QStringLiteral("-pictures"))) {
        pBytes->clear();
        return EResult::NotAFile;
    }
    folder.m_path = QFile::encodeName(info.path());
    return folder.Read(info.fileName(), pBytes, pErrno);
}

// Adding the same bytes and type again gives the same name, and the rename replaces the file with
// an identical one.
CPictureFolder::EResult CPictureFolder::Add(const QByteArray& bytes, const QString& strType,
                                            QString* pName, int* pErrno) const {
    const QString strName = NameFor(bytes, strType);
    if (!IsPictureName(strName))
        return EResult::NotAFile;
    if (bytes.size() > kMaxPictureBytes)
        return EResult::TooLarge;
    int nErrno = 0;
    const CFd folder(OpenFolder(true, &nErrno));
    if (folder.Get() < 0) {
        SetErrno(pErrno, nErrno);
        return nErrno == ELOOP || nErrno == ENOTDIR || nErrno == EPERM ? EResult::NotAFile
                                                                       : EResult::SystemError;
    }
    // Written aside and renamed into place, so that the name never shows half a file.
    QByteArray tmp;
    int fd = -1;
    // O_EXCL makes a taken temporary name fail with EEXIST, and only that is worth another random
    // name.
    for (int nTry = 0; nTry < 16 && fd < 0; ++nTry) {
        tmp = ".add-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        fd = ::openat(folder.Get(), tmp.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        SetErrno(pErrno, errno);
        return EResult::SystemError;
    }
    // Synced before the rename, so that a crash can't leave the final name on incomplete data.
    bool bOk = WriteWhole(fd, bytes) && ::fsync(fd) == 0;
    // Saved at once, because close may overwrite errno. The value counts only when bOk is false,
    // and the first failure is the one reported.
    nErrno = errno;
    if (::close(fd) != 0 && bOk) {
        bOk = false;
        nErrno = errno;
    }
    if (bOk && ::renameat(folder.Get(), tmp.constData(), folder.Get(),
                          QFile::encodeName(strName).constData()) != 0) {
        bOk = false;
        nErrno = errno;
    }
    if (!bOk) {
        ::unlinkat(folder.Get(), tmp.constData(), 0);
        SetErrno(pErrno, nErrno);
        return EResult::SystemError;
    }
    ::fsync(folder.Get());
    *pName = strName;
    return EResult::Ok;
}

/*
 * Writes a profile's bytes, or none, under another name and carries its pictures along. Copy and
 * CreateEmpty both go through CheckTarget first and write nothing unless it answers Ok, then hand
 * the bytes to WriteFile, which puts the finished file in place by a rename. Copy reads its source
 * whole before it touches the target, and goes on to the pictures only once the new profile
 * stands. Nothing is kept between calls; the outcome travels back in a CResult.
 */
#include "settings/ProfileCopy.h"

#include "settings/FdIo.h"
#include "settings/PictureFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString FolderOf(const QByteArray& path) {
    return QFileInfo(QFile::decodeName(path)).absolutePath();
}

bool ReadAll(const QByteArray& path, QByteArray* pBytes, int* pErrno) {
    // O_NONBLOCK lets the open of a FIFO return at once. The kind is then judged on the
    // descriptor, so a file swapped in after the caller's stat is still caught.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *pErrno = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *pErrno = EINVAL;
        ::close(fd);
        return false;
    }
    if (!ReadWhole(fd, pBytes, st.st_size)) {
        *pErrno = errno;
        ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace

bool CProfileCopy::IsSameFile(const QByteArray& a, const QByteArray& b) {
    struct stat stA;
    struct stat stB;
    // Device and inode agree for a hard or symbolic link too, which comparing the paths would not
    // show.
    if (::stat(a.constData(), &stA) == 0 && ::stat(b.constData(), &stB) == 0)
        return stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
    // One of them not there yet: the same name is the same file all the same.
    return QFileInfo(QFile::decodeName(a)).absoluteFilePath() ==
           QFileInfo(QFile::decodeName(b)).absoluteFilePath();
}

CProfileCopy::CResult CProfileCopy::CheckTarget(const QByteArray& to, const QByteArray& from) {
    CResult result;
    if (IsSameFile(to, from)) {
        result.eResult = EResult::SameFile;
        return result;
    }
    struct stat st;
    if (::stat(to.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        result.eResult = EResult::NotAFile;
        return result;
    }
    const QByteArray folder = QFile::encodeName(FolderOf(to));
    // Making a file in a folder takes both write and search permission. A missing folder ends here
    // too, with ENOENT.
    if (::access(folder.constData(), W_OK | X_OK) != 0) {
        result.eResult = EResult::FolderNotWritable;
        result.nErrno = errno;
    }
    return result;
}

CProfileCopy::CResult CProfileCopy::WriteFile(const QByteArray& to, const QByteArray& bytes) {
    CResult result;
    // Beside the target and renamed over it: a half-written copy never has its name.
    const QString strTemp =
        FolderOf(to) + QStringLiteral("/.%1.%2.tmp")
                           .arg(QFileInfo(QFile::decodeName(to)).fileName())
                           .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    const QByteArray temp = QFile::encodeName(strTemp);
    // O_EXCL refuses a temporary name that is already taken, so another writer's file is never
    // opened or overwritten.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        result.eResult = EResult::WriteFailed;
        result.nErrno = errno;
        return result;
    }
    // The data is synced before the rename gives it the target's name. Errno is saved right after,
    // because close may change it.
    const bool bWritten = WriteWhole(fd, bytes) && ::fsync(fd) == 0;
    const int nErr = errno;
    ::close(fd);
    if (!bWritten || ::rename(temp.constData(), to.constData()) != 0) {
        result.eResult = EResult::WriteFailed;
        result.nErrno = bWritten ? errno : nErr;
        ::unlink(temp.constData());
    }
    return result;
}

CProfileCopy::CResult CProfileCopy::Copy(const QByteArray& from, const QByteArray& to) {
    CResult result = CheckTarget(to, from);
    if (result.eResult != EResult::Ok)
        return result;
    QByteArray bytes;
    struct stat st;
    if (::stat(from.constData(), &st) == 0 && !ReadAll(from, &bytes, &result.nErrno)) {
        result.eResult = EResult::SourceUnreadable;
        return result;
    }
    result = WriteFile(to, bytes);
    if (result.eResult == EResult::Ok)
        result.nPicturesMissed = CopyPictures(from, to);
    return result;
}

CProfileCopy::CResult CProfileCopy::CreateEmpty(const QByteArray& to, const QByteArray& current) {
    // The SameFile answer keeps current itself from being replaced with zero bytes.
    CResult result = CheckTarget(to, current);
    if (result.eResult != EResult::Ok)
        return result;
    return WriteFile(to, QByteArray());
}

int CProfileCopy::CopyPictures(const QByteArray& from, const QByteArray& to) {
    const CPictureFolder source(from);
    const CPictureFolder target(to);
    // Profiles that share one picture folder have nothing to copy, and no picture counts as
    // missed.
    if (source.GetPath() == target.GetPath())
        return 0;
    const QDir dir(QFile::decodeName(source.GetPath()));
    int nMissed = 0;
    for (const QString& strName : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (!CPictureFolder::IsPictureName(strName))
            continue;
        // The copied profile still refers to its pictures by their old names, so one that Add
        // stored under a different name counts as missed too.
        QByteArray bytes;
        QString strStored;
        // Read checks the content against the name, so only the folder's own pictures go.
        if (source.Read(strName, &bytes) != CPictureFolder::EResult::Ok ||
            target.Add(bytes, QFileInfo(strName).suffix(), &strStored) !=
                CPictureFolder::EResult::Ok ||
            strStored != strName)
            ++nMissed;
    }
    return nMissed;
}

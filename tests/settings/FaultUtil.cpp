/*
 * Brings about file-system errors with Linux means: user ids, mount namespaces and resource
 * limits. Apart from the filler file, the effects are on the calling process itself. A test either
 * mounts a small disk and fills it or limits the file size, and then compares the error it gets
 * with FullDiskReason for the way it used.
 */
#include "FaultUtil.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

bool WriteText(const char* pszPath, const QByteArray& text) {
    const int fd = ::open(pszPath, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The kernel takes an id map in a single write, so a short write is a failure and is not
    // continued.
    const bool bOk = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return bOk;
}

bool MountTmpfs(const QByteArray& dir) {
    // Private first, or the mount would show in the namespace this one was copied from.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("zarvok-test", dir.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                   "size=64k,mode=0777") == 0;
}

} // namespace

bool DropRoot() {
    if (::geteuid() != 0)
        return true;
    // The order matters: once setuid has given up root, the groups could no longer be changed.
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0 &&
           ::geteuid() == 65534;
}

EFullDisk MountSmallDisk(const QString& strDir) {
    const QByteArray dir = QFile::encodeName(strDir);
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 && MountTmpfs(dir))
        return EFullDisk::Tmpfs;
    // Read before unshare: in a new user namespace without a map, both calls would return the
    // overflow id.
    const QByteArray uid = QByteArray::number(::geteuid());
    const QByteArray gid = QByteArray::number(::getegid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return EFullDisk::None;
    // Ourselves as root of the new namespace, which may then mount.
    WriteText("/proc/self/setgroups", "deny");
    // User 1000 writes "0 1000 1": id 0 inside is 1000 outside, for one id. An unprivileged
    // process may write gid_map only after setgroups is denied.
    if (!WriteText("/proc/self/uid_map", "0 " + uid + " 1") ||
        !WriteText("/proc/self/gid_map", "0 " + gid + " 1") || !MountTmpfs(dir))
        return EFullDisk::None;
    return EFullDisk::Tmpfs;
}

bool FillDisk(const QString& strDir) {
    const QByteArray path = QFile::encodeName(strDir + "/filler");
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    bool bFull = false;
    // Gives up after 2^20 blocks of 4 KiB, 4 GiB in all, in case the directory is on a large disk.
    for (int i = 0; i < 1 << 20 && !bFull; ++i)
        bFull = ::write(fd, block.constData(), size_t(block.size())) < 0 && errno == ENOSPC;
    // Single bytes, to the last one.
    while (bFull && ::write(fd, "f", 1) == 1) {
    }
    ::close(fd);
    // The filler is left in place, as deleting it would free the space again.
    return bFull;
}

bool LimitFileSize(long long nBytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    // The hard limit stays, so that the soft one can be lifted again.
    limit.rlim_cur = nBytes < 0 ? limit.rlim_max : rlim_t(nBytes);
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

QString FullDiskReason(EFullDisk how) {
    // Anything but Tmpfs gets the EFBIG text.
    return QString::fromLocal8Bit(strerror(how == EFullDisk::Tmpfs ? ENOSPC : EFBIG));
}

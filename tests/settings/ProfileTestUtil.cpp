/*
 * Gives the profile tests raw access to files and runs a function in a forked child, whose result
 * string comes back through a pipe. The file helpers share no state: each works from the path it
 * is given.
 */
#include "ProfileTestUtil.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

bool WriteFileBytes(const QString& strPath, const QByteArray& bytes) {
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray ReadFileBytes(const QString& strPath) {
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// lstat looks at the link itself, so a dangling symbolic link counts as existing.
bool FileExists(const QString& strPath) {
    struct stat st;
    return ::lstat(QFile::encodeName(strPath).constData(), &st) == 0;
}

// stat follows links, so a link reports its target's mode.
int FileMode(const QString& strPath) {
    struct stat st;
    if (::stat(QFile::encodeName(strPath).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

std::string RunInChild(const std::function<std::string()>& fn) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        const std::string strResult = fn();
        size_t nDone = 0;
        // write may take only part of the string, so the loop goes on from nDone.
        while (nDone < strResult.size()) {
            const ssize_t n = ::write(fds[1], strResult.data() + nDone, strResult.size() - nDone);
            if (n <= 0)
                break;
            nDone += size_t(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string strResult;
    char buf[512];
    ssize_t n;
    // Reading to the end before waitpid keeps a child with more output than the pipe holds from
    // blocking for good.
    while ((n = ::read(fds[0], buf, sizeof(buf))) > 0)
        strResult.append(buf, size_t(n));
    ::close(fds[0]);
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
    if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
        return "child died: status " + std::to_string(nStatus) + " " + strResult;
    return strResult;
}

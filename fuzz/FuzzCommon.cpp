/*
 * Gives fuzz targets a process-wide Qt application, a scratch directory, file helpers and a
 * failing check. The application and the directory path are function-local statics, made on the
 * first call and kept for later inputs. Making the directory first sweeps out those whose process
 * has ended. Failures here go through FuzzFail, whose abort runs no exit handlers, so a failed
 * run's directory waits for a later run's sweep.
 */
#include "FuzzCommon.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

void Quiet(QtMsgType type, const QMessageLogContext&, const QString& strMessage) {
    if (type == QtFatalMsg)
        std::fprintf(stderr, "qt: %s\n", qUtf8Printable(strMessage));
}

// A non-zero result stops nftw, so the first entry that cannot be removed ends the walk.
int RemoveEntry(const char* pszPath, const struct stat*, int, struct FTW*) {
    return ::remove(pszPath);
}

// FTW_DEPTH visits a directory after its contents, so it is empty when removed. FTW_PHYS removes a
// symbolic link itself and does not follow it.
void RemoveTree(const QByteArray& dir) {
    ::nftw(dir.constData(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void RemoveScratch() {
    RemoveTree(QFile::encodeName(FuzzScratchDir()));
}

// A run that crashed or was stopped leaves its directory: removed once its process is gone.
void RemoveStaleScratch(const QByteArray& base) {
    DIR* pDir = ::opendir(base.constData());
    if (!pDir)
        return;
    // Collected first and removed after closedir, so the directory does not change while readdir
    // walks it.
    std::vector<QByteArray> stale;
    while (const dirent* pEntry = ::readdir(pDir)) {
        if (std::strncmp(pEntry->d_name, "zarvok-fuzz-", 12) != 0)
            continue;
        bool bNumber = false;
        const long nPid = QByteArray(pEntry->d_name + 12).toLong(&bNumber);
        // Signal 0 only asks whether the process exists. ESRCH alone means gone: EPERM is a live
        // process of another user. Zero and negative numbers would address process groups.
        // "zarvok-fuzz-4321" tests process 4321; a suffix that is no number is left alone.
        if (bNumber && nPid > 0 && ::kill(pid_t(nPid), 0) != 0 && errno == ESRCH)
            stale.push_back(base + "/" + pEntry->d_name);
    }
    ::closedir(pDir);
    for (const QByteArray& dir : stale)
        RemoveTree(dir);
}

} // namespace

void FuzzInitApp(bool bGui) {
    // Never destroyed: Qt's teardown after main has returned crashes.
    static QCoreApplication* s_pApp = nullptr;
    // The first call decides the kind of application; a later call with another bGui changes
    // nothing.
    if (s_pApp)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet);
    // Qt keeps references to argc and argv, so they must live as long as the application.
    static int s_nArgc = 1;
    static char s_szName[] = "zarvok-fuzz";
    static char* s_apArgv[] = {s_szName, nullptr};
    if (bGui)
        s_pApp = new QApplication(s_nArgc, s_apArgv);
    else
        s_pApp = new QCoreApplication(s_nArgc, s_apArgv);
}

const QString& FuzzScratchDir() {
    static const QString s_strDir = [] {
        struct stat st;
        const char* pszBase = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm"
                              : std::getenv("TMPDIR") ? std::getenv("TMPDIR")
                                                      : "/tmp";
        RemoveStaleScratch(pszBase);
        // Named by the process, so that the next run knows when it is stale.
        const QByteArray dir =
            QByteArray(pszBase) + "/zarvok-fuzz-" + QByteArray::number(::getpid());
        // The sweep spares a leftover that bears this process's own reused number, since that
        // process is alive; mkdir would then fail on it.
        RemoveTree(dir);
        if (::mkdir(dir.constData(), 0700) != 0)
            FuzzFail("cannot create a scratch directory", QString::fromLocal8Bit(dir));
        std::atexit(RemoveScratch);
        return QFile::decodeName(dir);
    }();
    return s_strDir;
}

void FuzzWriteFile(const QString& strPath, const QByteArray& bytes, bool bRemoveIfEmpty) {
    const QByteArray path = QFile::encodeName(strPath);
    if (bytes.isEmpty() && bRemoveIfEmpty) {
        // A file that is already missing is the wanted result, not a failure.
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            FuzzFail("cannot remove the file", strPath);
        return;
    }
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FuzzCheck(fd >= 0, "cannot create the file", strPath);
    const char* p = bytes.constData();
    size_t nLeft = size_t(bytes.size());
    while (nLeft > 0) {
        // A write may take fewer bytes than asked: 4 of 10 leaves 6 for the next round.
        const ssize_t n = ::write(fd, p, nLeft);
        FuzzCheck(n > 0, "cannot write the file", strPath);
        p += n;
        nLeft -= size_t(n);
    }
    // Dated a minute back: the store lets a file written a moment ago settle first (an editor
    // may still be writing it), which would make every run wait up to a second.
    struct timespec times[2];
    FuzzCheck(::clock_gettime(CLOCK_REALTIME, &times[0]) == 0, "no clock", strPath);
    times[0].tv_sec -= 60;
    times[1] = times[0];
    // Done after the last write, which would set the modification time to now again.
    FuzzCheck(::futimens(fd, times) == 0, "cannot date the file", strPath);
    ::close(fd);
}

QByteArray FuzzReadFile(const QString& strPath, bool* pExists) {
    QFile file(strPath);
    const bool bOpen = file.open(QIODevice::ReadOnly);
    if (pExists)
        *pExists = bOpen;
    return bOpen ? file.readAll() : QByteArray();
}

// An unreadable directory gives -1, so a check for zero files cannot pass by mistake.
int FuzzCountFiles(const QString& strDir, const QByteArray& prefix) {
    DIR* pDir = ::opendir(QFile::encodeName(strDir).constData());
    if (!pDir)
        return -1;
    int nCount = 0;
    while (const dirent* pEntry = ::readdir(pDir)) {
        if (std::strncmp(pEntry->d_name, prefix.constData(), size_t(prefix.size())) == 0)
            ++nCount;
    }
    ::closedir(pDir);
    return nCount;
}

void FuzzFail(const char* pszWhat, const QString& strDetail) {
    std::fprintf(stderr, "\n*** fuzz check failed: %s\n%s\n", pszWhat, qUtf8Printable(strDetail));
    std::fflush(stderr);
    std::abort();
}

QString FuzzEscape(const QByteArray& bytes) {
    QString str;
    for (const char c : bytes.left(2000)) {
        // Unsigned, since a plain char may be negative from 0x80 up. The backslash is escaped too,
        // so a literal one cannot pass for an escape.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && u != '\\')
            str += QChar(u);
        else
            str += QStringLiteral("\\x%1").arg(u, 2, 16, QChar('0'));
    }
    if (bytes.size() > 2000)
        str += QStringLiteral("... (%1 bytes)").arg(bytes.size());
    return str;
}

QString FuzzEscape(const QString& str) {
    QString out;
    for (const QChar c : str.left(1000)) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
    }
    return out;
}

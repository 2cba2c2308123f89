// Zarvok: the business-card designer.
#include "app/CommandLine.h"
#include "app/ZarvokApp.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <malloc.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Without a login session (a root shell, a container) there is no XDG_RUNTIME_DIR, and Qt warns
// about it on every start before making one of its own. Make the same folder first, private as
// the XDG rules want it; one that is not ours is left to Qt, which says so.
void EnsureRuntimeDir() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const passwd* pw = getpwuid(getuid());
    const QByteArray name = pw ? QByteArray(pw->pw_name) : QByteArray::number(getuid());
    const QByteArray dir = QFile::encodeName(QDir::tempPath()) + "/runtime-" + name;
    mkdir(dir.constData(), 0700);
    struct stat st;
    if (lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return;
    if ((st.st_mode & 07777) != 0700 && chmod(dir.constData(), 0700) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", dir);
}

} // namespace

int main(int argc, char** argv) {
    // Each write of a big profile makes and frees copies of the file; with a fixed threshold
    // they are mapped and go back to the system when freed, instead of raising the threshold
    // and staying in the heap for good.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    int nExit = 0;
    if (CCommandLine::HandleEarly(argc, argv, &nExit))
        return nExit;
    EnsureRuntimeDir();
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style …) out of argv by now.
    CCommandLine commandLine;
    if (!commandLine.Parse(argc, argv, &nExit))
        return nExit;
    CZarvokApp theApp;
    theApp.SetStartFile(commandLine.GetFile());
    return theApp.Run();
}

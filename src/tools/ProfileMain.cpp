// zarvok-profile: reads and writes single profile values with the program's own store.
#include "settings/ProfileStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace {

const char kUsage[] =
    "Usage: zarvok-profile [--profile FILE] get SECTION KEY [DEFAULT]\n"
    "       zarvok-profile [--profile FILE] set SECTION KEY VALUE\n"
    "       zarvok-profile [--profile FILE] path\n"
    "\n"
    "Reads or writes one value of the profile, by the rules the program uses.\n"
    "get prints the value (or DEFAULT, empty if not given, when the key is missing);\n"
    "set stores VALUE; path prints the profile's file name. Arguments are UTF-8.\n"
    "\n"
    "  --profile FILE  the profile to use (default: the program's own profile)\n"
    "  --help          show this text\n"
    "  --version       show the version\n";

int Usage(const QString& strMessage) {
    std::fprintf(stderr, "zarvok-profile: %s\n", qUtf8Printable(strMessage));
    std::fprintf(stderr, "Try 'zarvok-profile --help' for more information.\n");
    return 2;
}

int Fail(const QString& strMessage) {
    std::fprintf(stderr, "zarvok-profile: %s\n", qUtf8Printable(strMessage));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    CProfileStore& profile = GetAppProfile();

    while (!args.isEmpty() && args.front().startsWith("--")) {
        const QString strOption = args.takeFirst();
        if (strOption == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (strOption == "--version") {
            std::printf("zarvok-profile %s\n", ZARVOK_VERSION);
            return 0;
        }
        if (strOption == "--profile") {
            if (args.isEmpty() || args.front().isEmpty())
                return Usage("--profile needs a file name");
            profile.SetPath(args.takeFirst());
            continue;
        }
        return Usage(QString("unknown option '%1'").arg(strOption));
    }
    if (args.isEmpty())
        return Usage("no command given (get, set or path)");

    const QString strCommand = args.takeFirst();
    if (strCommand == "path") {
        if (!args.isEmpty())
            return Usage("path takes no arguments");
        std::printf("%s\n", qUtf8Printable(profile.GetPath()));
        return 0;
    }
    if (strCommand == "get") {
        if (args.size() < 2 || args.size() > 3)
            return Usage("get needs SECTION KEY [DEFAULT]");
        const QString strPath = profile.GetPath();
        if (QFileInfo(strPath).isDir())
            return Fail(QString("cannot read '%1': it is a directory").arg(strPath));
        if (QFile::exists(strPath)) {
            QFile file(strPath);
            if (!file.open(QIODevice::ReadOnly))
                return Fail(QString("cannot read '%1': %2").arg(strPath, file.errorString()));
        }
        const QString strValue =
            profile.GetProfileString(args[0], args[1], args.size() == 3 ? args[2] : QString());
        std::printf("%s\n", qUtf8Printable(strValue));
        return 0;
    }
    if (strCommand == "set") {
        if (args.size() != 3)
            return Usage("set needs SECTION KEY VALUE");
        if (!profile.WriteProfileString(args[0], args[1], args[2]))
            return Fail(profile.GetLastError());
        return 0;
    }
    return Usage(QString("unknown command '%1' (get, set or path)").arg(strCommand));
}

// zarvok-profile: reads and writes single profile values with the program's own store.
#include "gdi/OutputFile.h"
#include "settings/ProfileStore.h"
#include "tools/ToolArguments.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

namespace {

// Reads or writes one profile value per run and reports the outcome as an exit status: 0 for
// success, 1 for a failed operation, 2 for a bad command line. Run parses the options, settles the
// profile's path as bytes and then carries out the command word; get and path finish there, while
// set goes on to Set. The store is the shared one from GetAppProfile, and it is pointed at the
// chosen file only just before a value is read or written. main passes the status through
// FinishStandardOutput after all printing is done.
const char kUsage[] =
    "Usage: zarvok-profile [--profile FILE] get SECTION KEY [DEFAULT]\n"
    "       zarvok-profile [--profile FILE] set SECTION KEY VALUE\n"
    "       zarvok-profile [--profile FILE] path\n"
    "\n"
    "Reads or writes one value of the profile, by the rules the program uses.\n"
    "get prints the value, or DEFAULT when the key is missing (without DEFAULT a missing\n"
    "key is an error, exit 1); set stores VALUE; path prints the profile's file name.\n"
    "Arguments are UTF-8; file names are taken byte for byte. '--' ends the options.\n"
    "\n"
    "  --profile FILE  the profile to use (default: the program's own profile); also\n"
    "                  --profile=FILE\n"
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

// Writes VALUE into the profile at path. A name that is not UTF-8 reaches the store through a
// descriptor on the file, which must then exist: a new one is made empty first, and removed
// again if the write fails.
int Set(CProfileStore& profile, const QByteArray& path, const QStringList& args) {
    const QString strName = QFile::decodeName(path);
    int nFd = -1;
    // An empty result means that the path could not be resolved, with the reason in errno.
    // Otherwise nFd may hold a descriptor that the returned text refers to.
    QString strStorePath = TextPathOf(path, &nFd);
    bool bCreated = false;
    if (strStorePath.isEmpty()) {
        // errno is copied first because building the message could overwrite it. Only ENOENT goes
        // on to create a file; a permission error, for example, is reported as it is.
        if (const int nErr = errno; nErr != ENOENT)
            return Fail(QString("Cannot write the profile %1: %2").arg(strName, ErrnoReason(nErr)));
        struct stat stLink;
        // lstat looks at the link itself, so success here after ENOENT means a link whose target
        // is missing. O_EXCL does not follow such a link and would only say that the file exists.
        if (::lstat(path.constData(), &stLink) == 0)
            return Fail(QString("Cannot write the profile %1: it is a symbolic link to a file "
                                "that does not exist")
                            .arg(strName));
        // 0600, as the store makes a new profile: it holds names, addresses and phone numbers.
        nFd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (const int nErr = errno; nFd < 0)
            return Fail(QString("Cannot write the profile %1: %2").arg(strName, ErrnoReason(nErr)));
        bCreated = true;
        // This name is plain ASCII whatever bytes the real one has, but it works only while nFd
        // stays open, so the descriptor must not be closed before the write.
        strStorePath = QStringLiteral("/proc/self/fd/%1").arg(nFd);
    }
    profile.SetPath(strStorePath);
    // Run has checked that there are exactly three arguments: section, key and value.
    if (profile.WriteProfileString(args[0], args[1], args[2]))
        return 0;
    struct stat stMade;
    struct stat stNow;
    // Removal needs all of this: the file was made here, it is still empty, and the name still
    // leads to the same inode on the same device. A file that another process has filled or put in
    // its place is kept.
    if (bCreated && ::fstat(nFd, &stMade) == 0 && stMade.st_size == 0 &&
        ::lstat(path.constData(), &stNow) == 0 && stNow.st_ino == stMade.st_ino &&
        stNow.st_dev == stMade.st_dev)
        ::unlink(path.constData());
    return Fail(profile.GetLastError());
}

// The exit status; the profile is named by the bytes given, which need not be UTF-8.
int Run(int argc, char** argv) {
    CToolArguments parser;
    parser.AddHelpAndVersion();
    parser.AddOption({"profile"}, true);
    // Options have to come before the command word, so a VALUE that starts with a dash, such as
    // -5, can be stored.
    parser.SetOptionsEndAtFirstArgument();
    CToolArguments::CError error;
    if (!parser.Parse(argc, argv, &error)) {
        // profile is the only option registered with a value, so a missing value can only be its
        // own.
        if (error.eError == CToolArguments::MissingValue)
            return Usage("--profile needs a file name");
        return Usage(QString("unknown option '%1'").arg(error.strOption));
    }
    if (parser.ShowHelpOrVersion("zarvok-profile", kUsage))
        return 0;
    CProfileStore& profile = GetAppProfile();
    QByteArray path = profile.GetFilePath();
    if (parser.IsSet("profile")) {
        // Replaces the default path taken from the store; the store itself is not changed yet.
        path = parser.Value("profile");
        if (path.isEmpty())
            return Usage("--profile needs a file name");
    }
    QStringList args;
    for (const QByteArray& arg : parser.Positional())
        args << CToolArguments::Text(arg);
    qsizetype i = 0;
    if (i >= args.size())
        return Usage("no command given (get, set or path)");

    const QString strCommand = args[i++];
    // Only the command's own arguments remain, so the counts below leave out the command word:
    // "get S K" has 2.
    args = args.mid(i);
    if (strCommand == "path") {
        if (!args.isEmpty())
            return Usage("path takes no arguments");
        // Written as raw bytes, so that a name that is not UTF-8 comes out unchanged and can be
        // passed on to another program. The file need not exist.
        std::fwrite(path.constData(), 1, size_t(path.size()), stdout);
        std::fputc('\n', stdout);
        return 0;
    }
    if (strCommand == "get") {
        if (args.size() < 2 || args.size() > 3)
            return Usage("get needs SECTION KEY [DEFAULT]");
        const QString strName = QFile::decodeName(path);
        bool bExists = false;
        // A profile that does not exist is not a read problem, so get can still answer with
        // DEFAULT.
        const QString strProblem = ProfileReadProblem(path, &bExists);
        if (!strProblem.isEmpty())
            return Fail(QString("cannot read '%1': %2").arg(strName, strProblem));
        profile.SetFilePath(path);
        // Asked separately because GetProfileString alone cannot tell a missing key from an empty
        // value: a key stored as empty prints an empty line with status 0, while a missing one
        // without DEFAULT is an error.
        if (args.size() == 2 && !profile.HasKey(args[0], args[1]))
            return Fail(QString("[%1] %2 is not in the profile %3 (give a DEFAULT to read it as "
                                "that)")
                            .arg(args[0], args[1], strName));
        const QString strValue =
            profile.GetProfileString(args[0], args[1], args.size() == 3 ? args[2] : QString());
        std::printf("%s\n", qUtf8Printable(strValue));
        return 0;
    }
    if (strCommand == "set") {
        if (args.size() != 3)
            return Usage("set needs SECTION KEY VALUE");
        // The path goes along as bytes because Set may have to create the file under exactly that
        // name.
        return Set(profile, path, args);
    }
    return Usage(QString("unknown command '%1' (get, set or path)").arg(strCommand));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return FinishStandardOutput("zarvok-profile", Run(argc, argv));
}

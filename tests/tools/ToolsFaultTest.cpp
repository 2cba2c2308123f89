// The batch tools on a broken file system: a read-only profile or directory, a full disk, a
// directory where a file should be, a symbolic link to nowhere. Each gives its reason with a
// non-zero exit, and whatever was there (the profile, an older output file) stays as it was.
// Every case runs in a child process, which gives up root for permission checks to apply and
// owns the small full disk it mounts.
#include "TempProfile.h"
#include "ToolRun.h"
#include "settings/Cp932.h"

#include "FaultUtil.h"
#include "ProfileTestUtil.h"

#include "ErrnoText.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Runs a program and waits for it; nStdout (if not -1) replaces the output pipe.
CRun Exec(const QString& strProgram, const QStringList& args, int nStdout = -1) {
    // The path is encoded as a file name and the arguments as UTF-8, because ExecBytes takes bytes
    // and expects the program at command[0]. Keys and values such as 氏名1 therefore reach the tool
    // as UTF-8.
    QByteArrayList command = {QFile::encodeName(strProgram)};
    for (const QString& strArg : args)
        command.push_back(strArg.toUtf8());
    return ExecBytes(command, nStdout);
}

// For system calls that take a char pointer. Callers use Path8(x).constData() inside one
// expression, where the temporary array still lives; a pointer kept past that expression would
// dangle.
QByteArray Path8(const QString& str) {
    return QFile::encodeName(str);
}

// Counts leftovers of an interrupted write, names such as ".zarvok.ini.zarvok-writing-1". They
// start with a dot, so without QDir::Hidden the list would be empty and a leftover would go
// unnoticed.
int TempFileCount(const QString& strDir) {
    return int(
        QDir(strDir).entryList({".*.ini.zarvok-writing-*"}, QDir::Files | QDir::Hidden).size());
}

// Gives each test a directory of its own with copies of the tools in bin and an open directory,
// cfg, where the faults are made. Profiles that must stay readable during a fault are kept outside
// cfg.
class ToolsFaultTest : public ::testing::Test {
protected:
    CTempProfile m_profile;
    QString m_strBin;
    QString m_strDir;
    QByteArray m_original;

    void SetUp() override {
        // The user nobody runs copies of the tools from here.
        ASSERT_EQ(::chmod(Path8(m_profile.Dir()).constData(), 0755), 0);
        m_strBin = m_profile.Dir() + "/bin";
        ASSERT_TRUE(QDir().mkpath(m_strBin));
        // The build directory may lie under a path that the user left after DropRoot cannot enter,
        // so the tools are copied. QFile::copy takes over the source's permissions; the chmod
        // makes sure that others can read and run the copy.
        for (const char* pszTool : {"zarvok-print", "zarvok-profile"}) {
            const QString strCopy = m_strBin + "/" + pszTool;
            ASSERT_TRUE(QFile::copy(QStringLiteral(ZARVOK_BIN_DIR) + "/" + pszTool, strCopy));
            ASSERT_EQ(::chmod(Path8(strCopy).constData(), 0755), 0);
        }
        m_strDir = m_profile.Dir() + "/cfg";
        ASSERT_TRUE(QDir().mkpath(m_strDir));
        // After DropRoot the child is no longer the owner of cfg. With 0777 it may write there, so
        // a refusal comes from the fault a case sets up and not from ownership. chmod is used
        // because mkpath is subject to the umask.
        ASSERT_EQ(::chmod(Path8(m_strDir).constData(), 0777), 0);
        // The contents that must survive a failed write, in CP932 with CRLF line ends. The cases
        // rely on its values: get prints 山田 太郎, a render contains No.1, and MaxPage=2 gives the
        // page formats two files.
        m_original = "[Option]\r\nCurTitle=Default\r\n[Default]\r\nMaxPage=2\r\n" +
                     Cp932::Encode(u"シリアル=No.%i\r\n氏名1=山田 太郎\r\n"_s);
    }
    // A test that stops at an ASSERT may leave cfg without write permission. gtest calls TearDown
    // before it destroys m_profile, so the entries of cfg can be removed again by then.
    void TearDown() override { ::chmod(Path8(m_strDir).constData(), 0777); }

    QString Tool(const char* pszTool) const { return m_strBin + "/" + pszTool; }
};

enum class EFault { ReadOnlyFile, ReadOnlyDirectory, FullDisk, Directory, DanglingLink };

// In the child: the fault in place; the reason the tools must give, or why that failed.
bool MakeFault(EFault fault, const QString& strDir, const QByteArray& original, QString* pReason,
               EFullDisk* pHow) {
    // Each case sets *pReason before it tries anything, then chains its steps with &&, so the
    // first step that fails gives false and the caller reports that the fault could not be made.
    // DropRoot comes last, since the steps before it may need root's rights.
    const QString strPath = strDir + "/zarvok.ini";
    *pHow = EFullDisk::None;
    switch (fault) {
    case EFault::ReadOnlyFile:
        *pReason = "read-only";
        // Mode 0444 leaves the profile readable, so get and print still work, while set must
        // refuse. The file is written before the mode is changed and root given up; afterwards the
        // child could do neither.
        return WriteFileBytes(strPath, original) &&
               ::chmod(Path8(strPath).constData(), 0444) == 0 && DropRoot();
    case EFault::ReadOnlyDirectory:
        *pReason = EnglishErrno(EACCES);
        // The file itself is writable for all and the directory is not. The refusal must therefore
        // come from creating or renaming a file beside the profile, which needs write permission
        // on the directory.
        return WriteFileBytes(strPath, original) &&
               ::chmod(Path8(strPath).constData(), 0666) == 0 &&
               ::chmod(Path8(strDir).constData(), 0555) == 0 && DropRoot();
    case EFault::Directory:
        *pReason = "not a regular file";
        // The directory is given a file with the original bytes. A tool that removed or emptied
        // whatever stands at the profile's path would lose that file, which the parent looks at
        // when the child has ended.
        return QDir().mkpath(strPath) && WriteFileBytes(strPath + "/inside", original) &&
               DropRoot();
    case EFault::DanglingLink:
        *pReason = "symbolic link";
        // The target is relative to cfg, and cfg/gone does not exist. The parent later checks that
        // the link is still there and that nobody created cfg/gone by following it.
        return ::symlink("gone/zarvok.ini", Path8(strPath).constData()) == 0 && DropRoot();
    case EFault::FullDisk:
        *pHow = MountSmallDisk(strDir);
        // Without a mounted disk the case falls back to a limit on file size, and *pHow records
        // which of the two applies: the expected reason, the way the disk is filled and the
        // reported result depend on it.
        if (*pHow == EFullDisk::None)
            *pHow = EFullDisk::FileSizeLimit;
        *pReason = FullDiskReason(*pHow);
        // This stands between the mount and the filling. Written before the mount, the profile
        // would be hidden under it; written after the disk is full or the limit is 0, it would not
        // fit.
        if (!WriteFileBytes(strPath, original))
            return false;
        return *pHow == EFullDisk::Tmpfs ? FillDisk(strDir) : LimitFileSize(0);
    }
    return false;
}

// Builds the message a child returns for a wrong result. Standard error is cut to 300 bytes. The
// text begins with the step's name, such as "set: exit 0, ", so it cannot be taken for a result
// that begins with "ok".
std::string Describe(const char* pszWhat, const CRun& run) {
    return std::string(pszWhat) + ": exit " + std::to_string(run.nExit) + ", " +
           run.err.left(300).toStdString();
}

// For each fault the child tries a set that must fail, then reads the profile with get and print,
// and last compares the file. This order shows that the failed set left a usable profile. What
// outlives the child is checked by the parent, which then clears cfg.
TEST_F(ToolsFaultTest, ProfileFaultsGiveTheReasonAndLoseNothing) {
    const struct {
        const char* pszName;
        EFault fault;
        int nGetExit;   // zarvok-profile get
        int nPrintExit; // zarvok-print of the profile
    } cases[] = {
        {"read-only profile", EFault::ReadOnlyFile, 0, 0},
        {"read-only directory", EFault::ReadOnlyDirectory, 0, 0},
        {"full disk", EFault::FullDisk, 0, 0},
        {"profile that is a directory", EFault::Directory, 1, 1},
        // Read as no file: the key is missing, which get reports.
        {"dangling symbolic link", EFault::DanglingLink, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const QString strPath = m_strDir + "/zarvok.ini";
        // The checks return a string instead of using EXPECT, because a gtest failure recorded in
        // a child process would not count in the parent. The first wrong result ends the case.
        const std::string strResult = RunInChild([&]() -> std::string {
            QString strReason;
            EFullDisk how;
            if (!MakeFault(c.fault, m_strDir, m_original, &strReason, &how))
                return "cannot make the fault";
            // Six characters forty times are 240 characters, or 400 bytes in CP932, against 83
            // bytes for the whole original profile. The new profile therefore needs clearly more
            // room than the old one.
            const QString strLong = u"鈴木 一郎 "_s.repeated(40);
            const CRun set = Exec(Tool("zarvok-profile"),
                                  {"--profile", strPath, "set", "Default", u"氏名1"_s, strLong});
            if (set.nExit != 1 || !set.err.startsWith("zarvok-profile: ") ||
                !QString::fromUtf8(set.err).contains(strPath) ||
                !HasReason(QString::fromUtf8(set.err), strReason))
                return Describe("set", set) + " (wanted '" + strReason.toStdString() + "')";
            const CRun get =
                Exec(Tool("zarvok-profile"), {"--profile", strPath, "get", "Default", u"氏名1"_s});
            if (get.nExit != c.nGetExit)
                return Describe("get", get);
            if (c.nGetExit == 0 && get.out != u"山田 太郎\n"_s.toUtf8())
                return "get printed " + get.out.toStdString();
            const CRun print = Exec(Tool("zarvok-print"), {"--profile", strPath, "-"});
            if (print.nExit != c.nPrintExit || (c.nPrintExit != 0 && print.err.isEmpty()))
                return Describe("print", print);
            if (c.nPrintExit == 0 && !print.out.contains("No.1"))
                return "print did not render the profile";
            // Compared in the child, because a disk mounted there need not be visible to the
            // parent. The two excluded faults have no regular file at this path; the parent checks
            // them by the inner file and by the link.
            if (c.fault != EFault::Directory && c.fault != EFault::DanglingLink &&
                ReadFileBytes(strPath) != m_original)
                return "the profile changed";
            if (TempFileCount(m_strDir) != 0)
                return "a temporary file was left";
            return how == EFullDisk::FileSizeLimit ? "ok (file size limit)" : "ok";
        });
        ::chmod(Path8(m_strDir).constData(), 0777);
        // Only the first two characters count, because a full disk imitated by a size limit
        // returns "ok (file size limit)". The printed line then tells which variant this machine
        // could run.
        EXPECT_EQ(strResult.substr(0, 2), "ok") << strResult;
        std::printf("[  fault   ] tools, %s: %s\n", c.pszName, strResult.c_str());
        if (c.fault == EFault::Directory) {
            EXPECT_EQ(ReadFileBytes(strPath + "/inside"), m_original);
        }
        if (c.fault == EFault::DanglingLink) {
            EXPECT_TRUE(QFileInfo(strPath).isSymLink());
            EXPECT_FALSE(QFileInfo::exists(m_strDir + "/gone"));
        }
        // Removes the fault together with its files, so the next case starts from an empty cfg.
        // This needs the write permission given back just before, as the read-only case leaves the
        // directory at 0555.
        QDir(m_strDir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_strDir));
        ASSERT_EQ(::chmod(Path8(m_strDir).constData(), 0777), 0);
    }
}

TEST_F(ToolsFaultTest, OutputFaultsKeepTheOldOutput) {
    // The profile lies beside cfg and not in it, readable for the user left after DropRoot. The
    // faults thus hit the output alone, and a failure cannot come from reading the profile.
    const QString strProfile = m_profile.Dir() + "/p.ini";
    ASSERT_TRUE(WriteFileBytes(strProfile, m_original));
    ASSERT_EQ(::chmod(Path8(strProfile).constData(), 0644), 0);
    const QByteArray old = "the output of an earlier run";
    const struct {
        const char* pszName;
        EFault fault; // ReadOnlyDirectory, FullDisk or Directory (the output is a directory)
    } faults[] = {
        {"read-only directory", EFault::ReadOnlyDirectory},
        {"full disk", EFault::FullDisk},
        {"output that is a directory", EFault::Directory},
    };
    // The single page of a two-page job is cards-1.png; the others keep their name.
    const struct {
        const char* pszOutput;
        const char* pszFile;
    } outputs[] = {
        {"cards.pdf", "cards.pdf"},
        {"cards.png", "cards-1.png"},
        {"cards.svg", "cards-1.svg"},
        {"cards.jsonl", "cards.jsonl"},
    };
    int nCases = 0;
    for (const auto& f : faults) {
        for (const auto& o : outputs) {
            SCOPED_TRACE(std::string(f.pszName) + ", " + o.pszOutput);
            const QString strFile = m_strDir + "/" + o.pszFile;
            const std::string strResult = RunInChild([&]() -> std::string {
                QString strReason;
                EFullDisk how = EFullDisk::None;
                switch (f.fault) {
                case EFault::ReadOnlyDirectory:
                    strReason = EnglishErrno(EACCES);
                    if (!WriteFileBytes(strFile, old) ||
                        ::chmod(Path8(strFile).constData(), 0666) != 0 ||
                        ::chmod(Path8(m_strDir).constData(), 0555) != 0 || !DropRoot())
                        return "cannot make the fault";
                    break;
                case EFault::FullDisk:
                    how = MountSmallDisk(m_strDir);
                    if (how == EFullDisk::None)
                        how = EFullDisk::FileSizeLimit;
                    strReason = FullDiskReason(how);
                    if (!WriteFileBytes(strFile, old) ||
                        !(how == EFullDisk::Tmpfs ? FillDisk(m_strDir) : LimitFileSize(0)))
                        return "cannot make the fault";
                    break;
                default:
                    strReason = "directory";
                    if (!QDir().mkpath(strFile) || !DropRoot())
                        return "cannot make the fault";
                    break;
                }
                // 30 dpi keeps the PNG pages small and quick to render. The name passed is the one
                // before page numbering, cards.png, while the file watched for damage is
                // cards-1.png.
                const CRun run = Exec(Tool("zarvok-print"), {"--profile", strProfile, "--dpi", "30",
                                                             m_strDir + "/" + o.pszOutput});
                const QString strErr = QString::fromUtf8(run.err);
                if (run.nExit != 1 || !strErr.contains("zarvok-print: ") ||
                    // The page's file, or the name given when no page could start.
                    !(strErr.contains(strFile) || strErr.contains(m_strDir + "/" + o.pszOutput)) ||
                    (f.fault != EFault::Directory && !HasReason(strErr, strReason)))
                    return Describe("print", run) + " (wanted '" + strReason.toStdString() + "')";
                if (f.fault == EFault::Directory ? !QFileInfo(strFile).isDir()
                                                 : ReadFileBytes(strFile) != old)
                    return "the old output is lost";
                // The old output counts as one file, or none when the output is a directory, which
                // QDir::Files does not list. On the mounted disk the file that fills it adds one:
                // 1 + 1 = 2. A higher number means that a temporary file was left.
                if (QDir(m_strDir).entryList(QDir::Files | QDir::Hidden).size() !=
                    (f.fault == EFault::Directory ? 0 : 1) + (how == EFullDisk::Tmpfs))
                    return "files were left: " + QDir(m_strDir)
                                                     .entryList(QDir::Files | QDir::Hidden)
                                                     .join(' ')
                                                     .toStdString();
                return "ok";
            });
            ::chmod(Path8(m_strDir).constData(), 0777);
            EXPECT_EQ(strResult, "ok");
            ++nCases;
            QDir(m_strDir).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(m_strDir));
            ASSERT_EQ(::chmod(Path8(m_strDir).constData(), 0777), 0);
        }
    }

    // The trace on a standard output that is full.
    const int nFull = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(nFull, 0);
    // Opening /dev/full succeeds and each write to it fails with ENOSPC. This reaches the path
    // where the trace goes to standard output, which has no file name and no older file to keep.
    const CRun run = Exec(Tool("zarvok-print"), {"--profile", strProfile, "-"}, nFull);
    ::close(nFull);
    EXPECT_EQ(run.nExit, 1);
    EXPECT_TRUE(HasReason(QString::fromUtf8(run.err), EnglishErrno(ENOSPC)))
        << run.err.toStdString();
    std::printf("[  fault   ] tools, output: %d cases and a full standard output\n", nCases + 1);
}

// As a user: a link to a device is written into, with no "Permission denied" for the device's
// directory, which a write straight into it never needs. No one but root can replace the real
// devices, so the links point at them here.
TEST_F(ToolsFaultTest, OutputLinksToDevicesAsAUser) {
    const QString strProfile = m_profile.Dir() + "/p.ini";
    ASSERT_TRUE(WriteFileBytes(strProfile, m_original));
    ASSERT_EQ(::chmod(Path8(strProfile).constData(), 0644), 0);
    const struct {
        const char* pszDevice;
        int nExit;
        int nErrno; // the reason given, 0 for none
    } devices[] = {
        {"/dev/null", 0, 0},
        {"/dev/full", 1, ENOSPC},
    };
    const struct {
        const char* pszOutput;
        QStringList links; // the files of a two-page job
    } outputs[] = {
        {"cards.pdf", {"cards.pdf"}},
        {"cards.png", {"cards-1.png", "cards-2.png"}},
        {"cards.svg", {"cards-1.svg", "cards-2.svg"}},
        {"cards.jsonl", {"cards.jsonl"}},
    };
    for (const auto& d : devices) {
        for (const auto& o : outputs) {
            SCOPED_TRACE(std::string(d.pszDevice) + ", " + o.pszOutput);
            const std::string strResult = RunInChild([&]() -> std::string {
                // Root is given up first, so the links belong to the user who then runs the tool.
                // That user may create them because cfg has mode 0777.
                if (!DropRoot())
                    return "cannot give up root";
                for (const QString& strLink : o.links)
                    if (::symlink(d.pszDevice, Path8(m_strDir + "/" + strLink).constData()) != 0)
                        return "cannot make the link";
                const CRun run = Exec(Tool("zarvok-print"), {"--profile", strProfile, "--dpi", "30",
                                                             m_strDir + "/" + o.pszOutput});
                const QString strErr = QString::fromUtf8(run.err);
                if (run.nExit != d.nExit)
                    return Describe("print", run);
                if (d.nErrno && (!HasReason(strErr, EnglishErrno(d.nErrno)) ||
                                 !strErr.contains(m_strDir + "/" + o.links.front())))
                    return Describe("print", run) + " (wanted the link and '" + strerror(d.nErrno) +
                           "')";
                for (const QString& strLink : o.links)
                    if (!QFileInfo(m_strDir + "/" + strLink).isSymLink())
                        return "the link is gone";
                // QDir lists links to devices as system entries, so QDir::Files alone would miss
                // them. "." and ".." are left out, as they would add two to the count. What
                // remains must be exactly the links made above.
                if (QDir(m_strDir)
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                   QDir::NoDotAndDotDot)
                        .size() != o.links.size())
                    return "files were left";
                return "ok";
            });
            EXPECT_EQ(strResult, "ok");
            // Looks at the device itself after the run. Had the tool put a finished file in place
            // of the link's target, a regular file would stand here and S_ISCHR would fail.
            struct stat st;
            ASSERT_EQ(::stat(d.pszDevice, &st), 0);
            ASSERT_TRUE(S_ISCHR(st.st_mode));
            QDir(m_strDir).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(m_strDir));
            ASSERT_EQ(::chmod(Path8(m_strDir).constData(), 0777), 0);
        }
    }
}

} // namespace

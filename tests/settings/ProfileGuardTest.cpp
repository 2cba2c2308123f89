// What the store guards against beyond its own writers: the two codes of one kanji, editors that
// change the file during a write, other users, attributes, read-only files, names it cannot
// keep.
#include "TempProfile.h"
#include "settings/Cp932.h"
#include "settings/ProfileStore.h"

#include "FaultUtil.h"
#include "ProfileTestUtil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray Path8(const QString& str) {
    return QFile::encodeName(str);
}

// Every code that decodes to a character whose own code is another one.
std::vector<std::pair<QByteArray, QByteArray>> DuplicateCodes() {
    std::vector<std::pair<QByteArray, QByteArray>> codes;
    for (int nLead = 0x81; nLead <= 0xFC; ++nLead) {
        for (int nTrail = 0x40; nTrail <= 0xFC; ++nTrail) {
            const char bytes[2] = {char(nLead), char(nTrail)};
            const QByteArray code(bytes, 2);
            bool bOk = false;
            const QString str = Cp932::Decode(code, &bOk);
            if (!bOk || str.size() != 1)
                continue;
            const QByteArray own = Cp932::Encode(str, &bOk);
            if (bOk && own != code)
                codes.emplace_back(code, own);
        }
    }
    return codes;
}

TEST(SettingsProfileGuard, NamesWithEitherCodeOfAKanjiAreOneName) {
    const auto codes = DuplicateCodes();
    EXPECT_EQ(codes.size(), 398u);
    CTempProfile profile;
    CProfileStore& store = GetAppProfile();
    for (const auto& [code, own] : codes) {
        SCOPED_TRACE(code.toHex().toStdString());
        const QString strChar = Cp932::Decode(code);
        const QByteArray file = "[" + code + "\x8B\xB4]\r\n" + code + "key=old\r\n";
        profile.WriteBytes(file);
        // Found by the character, whichever code the file has.
        ASSERT_EQ(store.GetProfileString(strChar + QStringLiteral("橋"), strChar + "key", ""),
                  "old");
        // Written back into the same section and key, their names in the file's own bytes.
        ASSERT_TRUE(
            store.WriteProfileString(strChar + QStringLiteral("橋"), strChar + "key", "new"));
        ASSERT_TRUE(store.WriteProfileString(strChar + QStringLiteral("橋"), "other", "2"));
        ASSERT_EQ(profile.ReadBytes(),
                  "[" + code + "\x8B\xB4]\r\n" + code + "key=new\r\nother=2\r\n");
    }
    // A value's own bytes are never changed.
    profile.WriteBytes("[S]\r\nk=\xEE\xE0\r\nj=1\r\n");
    ASSERT_TRUE(store.WriteProfileString("S", "j", "2"));
    EXPECT_EQ(profile.ReadBytes(), "[S]\r\nk=\xEE\xE0\r\nj=2\r\n");
}

// An editor that does not take the lock changes the file while a write is under way, in place
// or by a rename: its change is kept and the write is made again on top of it.
TEST(SettingsProfileGuard, AnEditorsChangeDuringAWriteIsKept) {
    for (const bool bRename : {false, true}) {
        SCOPED_TRACE(bRename ? "rename" : "in place");
        CTempProfile profile;
        profile.WriteBytes("[S]\r\nk=1\r\n");
        int nCalls = 0;
        CProfileStore::SetBeforeReplaceHook([&](const QString& strTarget) {
            if (nCalls++ > 0)
                return;
            const QByteArray edited = "[S]\r\nk=1\r\neditor=yes\r\n";
            if (bRename) {
                WriteFileBytes(strTarget + ".edit", edited);
                ::rename(Path8(strTarget + ".edit").constData(), Path8(strTarget).constData());
            } else {
                WriteFileBytes(strTarget, edited);
            }
        });
        EXPECT_TRUE(GetAppProfile().WriteProfileString("S", "k", "2"));
        CProfileStore::SetBeforeReplaceHook({});
        EXPECT_EQ(nCalls, 2);
        EXPECT_EQ(profile.ReadBytes(), "[S]\r\nk=2\r\neditor=yes\r\n");
    }
}

TEST(SettingsProfileGuard, AFileThatKeepsChangingIsLeftToTheOtherProgram) {
    CTempProfile profile;
    profile.WriteBytes("[S]\r\nk=1\r\n");
    int nCalls = 0;
    CProfileStore::SetBeforeReplaceHook([&](const QString& strTarget) {
        WriteFileBytes(strTarget, "[S]\r\nk=1\r\nedit=" + QByteArray::number(++nCalls) + "\r\n");
    });
    EXPECT_FALSE(GetAppProfile().WriteProfileString("S", "k", "2"));
    CProfileStore::SetBeforeReplaceHook({});
    EXPECT_EQ(GetAppProfile().GetLastFailure().eKind, CWriteFailure::Changed);
    // Never less than the old file or the other program's.
    EXPECT_EQ(profile.ReadBytes(), "[S]\r\nk=1\r\nedit=" + QByteArray::number(nCalls) + "\r\n");
    EXPECT_TRUE(
        QDir(profile.Dir()).entryList({"*zarvok-writing*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// Another local user who can read the directory cannot hold the writes up.
TEST(SettingsProfileGuard, AnotherUsersLockDoesNotStopAWrite) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    CTempProfile profile;
    profile.Set("S", "k", "old");
    ASSERT_EQ(::chmod(Path8(profile.Dir()).constData(), 0755), 0);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (!DropRoot())
            ::_exit(2);
        // The lock file is the owner's alone; the directory is all that can be locked.
        const bool bLockFileShut =
            ::open(Path8(profile.Dir() + "/.zarvok.ini.lock").constData(), O_RDONLY) < 0;
        const int nDirFd = ::open(Path8(profile.Dir()).constData(), O_RDONLY | O_DIRECTORY);
        const bool bDirLocked = nDirFd >= 0 && ::flock(nDirFd, LOCK_EX) == 0;
        const char c = bLockFileShut && bDirLocked ? 'y' : 'n';
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &c, 1);
        ::sleep(20);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char c = 0;
    ASSERT_EQ(::read(pipeFds[0], &c, 1), 1);
    ::close(pipeFds[0]);
    EXPECT_EQ(c, 'y');
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(GetAppProfile().WriteProfileString("S", "k", "new"))
        << GetAppProfile().GetLastError().toStdString();
    EXPECT_LT(timer.elapsed(), 2000);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(profile.ReadBytes(), "[S]\r\nk=new\r\n");
}

TEST(SettingsProfileGuard, AccessListsAndAttributesStayWithTheFile) {
    CTempProfile profile;
    profile.Set("S", "k", "old");
    const QByteArray path = Path8(profile.Path());
    ASSERT_EQ(::setxattr(path.constData(), "user.zarvok.test", "kept", 4, 0), 0);
    QProcess setfacl;
    setfacl.start("setfacl", {"-m", "u:65534:r", profile.Path()});
    ASSERT_TRUE(setfacl.waitForFinished(10000));
    ASSERT_EQ(setfacl.exitCode(), 0) << "setfacl (package acl) is needed";
    auto acl = [&] {
        QProcess getfacl;
        getfacl.start("getfacl", {"-n", "--omit-header", profile.Path()});
        getfacl.waitForFinished(10000);
        return QString::fromUtf8(getfacl.readAllStandardOutput());
    };
    const QString strAclBefore = acl();
    ASSERT_TRUE(strAclBefore.contains("user:65534:r--")) << strAclBefore.toStdString();

    EXPECT_TRUE(GetAppProfile().WriteProfileString("S", "k", "new"));
    EXPECT_EQ(profile.ReadBytes(), "[S]\r\nk=new\r\n");
    EXPECT_EQ(acl(), strAclBefore);
    char value[16] = {};
    EXPECT_EQ(::getxattr(path.constData(), "user.zarvok.test", value, sizeof(value)), 4);
    EXPECT_STREQ(value, "kept");
    EXPECT_EQ(FileMode(profile.Path()) & 0077, 040); // the access list's mask
}

TEST(SettingsProfileGuard, AReadOnlyFileIsLeftAloneByRootToo) {
    CTempProfile profile;
    profile.Set("S", "k", "old");
    ASSERT_EQ(::chmod(Path8(profile.Path()).constData(), 0444), 0);
    EXPECT_FALSE(GetAppProfile().WriteProfileString("S", "k", "new"));
    EXPECT_EQ(GetAppProfile().GetLastFailure().eKind, CWriteFailure::ReadOnly);
    EXPECT_EQ(profile.ReadBytes(), "[S]\r\nk=old\r\n");
    EXPECT_EQ(FileMode(profile.Path()), 0444);
}

TEST(SettingsProfileGuard, AFailedWriteLeavesNoDirectories) {
    CTempProfile profile;
    CProfileStore store(profile.Dir() + "/new/sub/x.ini/");
    EXPECT_FALSE(store.WriteProfileString("a", "b", "c"));
    EXPECT_FALSE(QFileInfo::exists(profile.Dir() + "/new"));
    // A good name in new directories works and makes them.
    CProfileStore good(profile.Dir() + "/new/sub/x.ini");
    EXPECT_TRUE(good.WriteProfileString("a", "b", "c"));
    EXPECT_EQ(ReadFileBytes(profile.Dir() + "/new/sub/x.ini"), "[a]\r\nb=c\r\n");
}

TEST(SettingsProfileGuard, AUtf16FileIsNotWrittenInto) {
    CTempProfile profile;
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) +
                             QByteArray(reinterpret_cast<const char*>(u"[S]\r\nk=1\r\n"), 20);
    profile.WriteBytes(utf16);
    EXPECT_FALSE(GetAppProfile().WriteProfileString("S", "k", "2"));
    EXPECT_EQ(GetAppProfile().GetLastFailure().eKind, CWriteFailure::UnknownEncoding);
    EXPECT_EQ(profile.ReadBytes(), utf16);
}

TEST(SettingsProfileGuard, AUtf8MarkOverShiftJisTextIsNamed) {
    CTempProfile profile;
    const QByteArray bytes = "\xEF\xBB\xBF[\x96\xBC\x8E\x68]\r\nk=1\r\n"; // [名刺] in CP932
    profile.WriteBytes(bytes);
    EXPECT_FALSE(GetAppProfile().WriteProfileString("S", "k", "2"));
    EXPECT_EQ(GetAppProfile().GetLastFailure().eKind, CWriteFailure::MarkedUtf8ButShiftJis);
    EXPECT_EQ(profile.ReadBytes(), bytes);
    // A real UTF-8 file with a line of junk is written as before.
    profile.WriteBytes("\xEF\xBB\xBF[S]\r\nk=1\r\n\xFF\xFF\r\n");
    EXPECT_TRUE(GetAppProfile().WriteProfileString("S", "k", "2"));
}

// A link planted in a sticky, world-writable directory is refused as the kernel refuses it.
TEST(SettingsProfileGuard, TheKernelsRulesForLinksApply) {
    QFile sysctl("/proc/sys/fs/protected_symlinks");
    if (!sysctl.open(QIODevice::ReadOnly) || sysctl.readAll().trimmed() != "1" || ::geteuid() != 0)
        GTEST_SKIP() << "needs root and fs.protected_symlinks = 1";
    CTempProfile profile;
    const QString strShared = profile.Dir() + "/shared";
    ASSERT_TRUE(QDir().mkpath(strShared));
    ASSERT_EQ(::chmod(Path8(strShared).constData(), 01777), 0);
    const QString strVictim = profile.Dir() + "/victim.ini";
    ASSERT_TRUE(WriteFileBytes(strVictim, "[S]\r\nk=1\r\n"));
    const QString strLink = strShared + "/zarvok.ini";
    ASSERT_EQ(::symlink(Path8(strVictim).constData(), Path8(strLink).constData()), 0);
    ASSERT_EQ(::lchown(Path8(strLink).constData(), 65534, 65534), 0);
    CProfileStore store(strLink);
    EXPECT_FALSE(store.WriteProfileString("S", "k", "2"));
    EXPECT_EQ(ReadFileBytes(strVictim), "[S]\r\nk=1\r\n");
}

} // namespace

namespace {

TEST(SettingsProfileGuard, SeveralKeysOfASectionInOneReplace) {
    CTempProfile profile;
    profile.WriteBytes(Cp932::Encode(QString::fromUtf8("[T]\r\n氏名1=old\r\n")));
    int nReplaces = 0;
    CProfileStore::SetBeforeReplaceHook([&](const QString&) { ++nReplaces; });
    EXPECT_TRUE(GetAppProfile().WriteProfileStrings(
        "T", {{"氏名1", "山田"}, {"氏名1xpos", "40"}, {"氏名1ypos", "60"}}));
    EXPECT_EQ(nReplaces, 1);
    EXPECT_EQ(Cp932::Decode(profile.ReadBytes()),
              QString::fromUtf8("[T]\r\n氏名1=山田\r\n氏名1xpos=40\r\n氏名1ypos=60\r\n"));
    // A value that cannot be stored is refused; the others are written all the same.
    EXPECT_FALSE(
        GetAppProfile().WriteProfileStrings("T", {{"氏名1", "一\n二"}, {"氏名1xpos", "41"}}));
    CProfileStore::SetBeforeReplaceHook({});
    EXPECT_EQ(GetAppProfile().GetLastFailure().eKind, CWriteFailure::LineBreak);
    EXPECT_EQ(GetAppProfile().GetLastFailure().strWhere, "[T] 氏名1");
    CProfileStore fresh(profile.Path());
    EXPECT_EQ(fresh.GetProfileString("T", "氏名1", ""), "山田");
    EXPECT_EQ(fresh.GetProfileString("T", "氏名1xpos", ""), "41");
    // The writer's own reads agree with a fresh parse.
    for (const char* pszKey : {"氏名1", "氏名1xpos", "氏名1ypos"})
        EXPECT_EQ(GetAppProfile().GetProfileString("T", QString::fromUtf8(pszKey), "-"),
                  fresh.GetProfileString("T", QString::fromUtf8(pszKey), "+"));
}

} // namespace

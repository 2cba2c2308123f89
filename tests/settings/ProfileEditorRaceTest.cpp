// Programs that do not take the lock: an editor saving in place races the store, the previous
// version beside the profile, and lock files that are not the user's own.
#include "TempProfile.h"
#include "settings/ProfileLock.h"
#include "settings/ProfileStore.h"

#include "FaultUtil.h"
#include "ProfileTestUtil.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Path8(const QString& str) {
    return QFile::encodeName(str);
}

// Shared with the children: what the editor has saved.
struct CEditorShared {
    std::atomic<int> nLanded;  // the last save written into the file that is the profile
    std::atomic<int> nSaves;   // saves made
    std::atomic<int> nLost;    // saves that went into a file the store had already replaced
    std::atomic<int> nStoreOk; // the store's writes that succeeded
    std::atomic<int> nStoreRefused;
    std::atomic<bool> bStop;
};

QByteArray Padding() {
    QByteArray pad = "; an editor's profile\r\n[Pad]\r\n";
    for (int i = 0; pad.size() < 7800; ++i)
        pad += "pad" + QByteArray::number(i) + "=" + QByteArray(60, 'p') + "\r\n";
    return pad;
}

QByteArray Counter(int n) {
    return QByteArray::number(n).rightJustified(6, '0');
}

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t nDone = ::write(fd, p, n);
        if (nDone <= 0)
            return false;
        p += nDone;
        n -= size_t(nDone);
    }
    return true;
}

// A file that no writer is in the middle of: the padding whole, one save counter, the end.
bool IsWhole(const QByteArray& bytes, const QByteArray& pad, int* pnSave) {
    const QByteArray end = "[Z]\r\nend=1\r\n";
    if (!bytes.startsWith(pad) || !bytes.endsWith(end) || bytes.count("save=") != 1)
        return false;
    const qsizetype n = bytes.indexOf("save=") + 5;
    *pnSave = bytes.mid(n, 6).toInt();
    return true;
}

// An editor that saves in place, as many do, races the store: it reads the file, then either
// truncates it and writes it back in pieces with pauses between, or rewrites it in place at the
// same size, in pieces. A third process looks at the file whenever neither is in the middle of
// a write (it takes the store's lock and the editor's own): the file must then be whole, and
// hold the editor's last save that went into it. What the editor wrote into a file the store
// had already replaced is lost to the editor as it would be to any program that renames.
TEST(SettingsProfileEditorRace, AnEditorSavingInPlaceNeverCutsOrRevertsTheProfile) {
    CTempProfile profile;
    const QByteArray pad = Padding();
    const QByteArray path = Path8(profile.Path());
    profile.WriteBytes(pad + "[Editor]\r\nsave=" + Counter(0) + "\r\n[Store]\r\nk=" + Counter(0) +
                       "\r\n[Z]\r\nend=1\r\n");
    profile.Set("Store", "k", Counter(0)); // the lock file exists from here on
    const QByteArray lockPath = Path8(profile.Dir() + "/.zarvok.ini.lock");
    const QByteArray busyPath = Path8(profile.Dir() + "/editor.busy");
    ASSERT_TRUE(WriteFileBytes(profile.Dir() + "/editor.busy", ""));
    auto* pShared = static_cast<CEditorShared*>(::mmap(
        nullptr, sizeof(CEditorShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pShared, MAP_FAILED);
    new (pShared) CEditorShared{};
    constexpr int kSaves = 2000;

    const pid_t editor = ::fork();
    ASSERT_GE(editor, 0);
    if (editor == 0) {
        std::mt19937 rng(12345);
        const int nBusy = ::open(busyPath.constData(), O_RDWR);
        for (int nSave = 1; nSave <= kSaves; ++nSave) {
            QByteArray bytes = ReadFileBytes(profile.Path());
            const qsizetype nAt = bytes.indexOf("save=");
            if (nAt < 0)
                ::_exit(2); // the editor found a file it did not write: cut
            bytes.replace(nAt + 5, 6, Counter(nSave));
            ::flock(nBusy, LOCK_EX);
            const bool bSameSize = nSave % 3 == 0;
            const int fd = ::open(path.constData(), bSameSize ? O_WRONLY : O_WRONLY | O_TRUNC);
            if (fd < 0)
                ::_exit(3);
            ::usleep(useconds_t(rng() % 2000)); // truncated, not yet written
            const size_t nPiece = size_t(bytes.size()) / 3;
            bool bOk = WriteAll(fd, bytes.constData(), nPiece);
            ::usleep(useconds_t(rng() % 1000));
            bOk = bOk && WriteAll(fd, bytes.constData() + nPiece, nPiece);
            ::usleep(useconds_t(rng() % 1000));
            bOk = bOk &&
                  WriteAll(fd, bytes.constData() + 2 * nPiece, size_t(bytes.size()) - 2 * nPiece);
            if (bSameSize)
                bOk = bOk && ::ftruncate(fd, bytes.size()) == 0;
            struct stat stFd;
            struct stat stPath;
            const bool bLanded = ::fstat(fd, &stFd) == 0 &&
                                 ::stat(path.constData(), &stPath) == 0 &&
                                 stFd.st_ino == stPath.st_ino && stFd.st_dev == stPath.st_dev;
            ::close(fd);
            if (bLanded)
                pShared->nLanded = nSave;
            else
                ++pShared->nLost;
            ++pShared->nSaves;
            ::flock(nBusy, LOCK_UN);
            if (!bOk)
                ::_exit(4);
            ::usleep(useconds_t(rng() % 30000)); // the user types on
        }
        ::_exit(0);
    }
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        CProfileStore store(profile.Path());
        for (int i = 1; !pShared->bStop; ++i) {
            if (store.WriteProfileString("Store", "k", Counter(i)))
                ++pShared->nStoreOk;
            else if (store.GetLastFailure().eKind == CWriteFailure::Changed)
                ++pShared->nStoreRefused;
            else
                ::_exit(5);
            ::usleep(500);
        }
        ::_exit(0);
    }

    int nLooks = 0;
    int nCut = 0;
    int nReverted = 0;
    const int nLock = ::open(lockPath.constData(), O_RDWR);
    const int nBusy = ::open(busyPath.constData(), O_RDWR);
    ASSERT_GE(nLock, 0);
    ASSERT_GE(nBusy, 0);
    auto look = [&] {
        ::flock(nLock, LOCK_EX);
        ::flock(nBusy, LOCK_EX);
        const int nLanded = pShared->nLanded;
        int nSave = -1;
        if (!IsWhole(ReadFileBytes(profile.Path()), pad, &nSave))
            ++nCut;
        else if (nSave < nLanded)
            ++nReverted;
        ++nLooks;
        ::flock(nBusy, LOCK_UN);
        ::flock(nLock, LOCK_UN);
    };
    int nStatus = 0;
    while (::waitpid(editor, &nStatus, WNOHANG) == 0) {
        look();
        ::usleep(3000);
    }
    pShared->bStop = true;
    int nWriterStatus = 0;
    ::waitpid(writer, &nWriterStatus, 0);
    look();
    ::close(nLock);
    ::close(nBusy);

    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "editor " << nStatus;
    EXPECT_TRUE(WIFEXITED(nWriterStatus) && WEXITSTATUS(nWriterStatus) == 0)
        << "store " << nWriterStatus;
    EXPECT_EQ(pShared->nSaves, kSaves);
    EXPECT_EQ(nCut, 0);
    EXPECT_EQ(nReverted, 0);
    EXPECT_GT(pShared->nStoreOk, 0);
    // The store's last value is there unless the editor saved over it afterwards.
    CProfileStore fresh(profile.Path());
    EXPECT_EQ(fresh.GetProfileString("Z", "end", ""), "1");
    std::printf(
        "[  editor  ] %d in-place saves (%d into a file already replaced), %d store writes, "
        "%d refused as changing; %d looks: %d cut, %d reverted\n",
        int(pShared->nSaves), int(pShared->nLost), int(pShared->nStoreOk),
        int(pShared->nStoreRefused), nLooks, nCut, nReverted);
    RecordProperty("editor_saves", int(pShared->nSaves));
    RecordProperty("store_writes", int(pShared->nStoreOk));
    ::munmap(pShared, sizeof(CEditorShared));
}

// Caught between the editor's truncate and its write, the store waits and writes from the
// whole file, or says why it did not.
TEST(SettingsProfileEditorRace, AFileCaughtHalfWrittenIsNotWrittenFrom) {
    CTempProfile profile;
    const QByteArray pad = Padding();
    const QByteArray whole = pad + "[Editor]\r\nsave=" + Counter(1) + "\r\n[Z]\r\nend=1\r\n";
    profile.WriteBytes(whole);
    profile.Set("Store", "k", "1");
    const QByteArray stored = profile.ReadBytes();
    int nCalls = 0;
    // On the first try the file is cut to its first lines as the store is about to replace it;
    // the editor writes the rest a moment later.
    CProfileStore::SetBeforeReplaceHook([&](const QString& strTarget) {
        if (nCalls++ != 0)
            return;
        const QByteArray target = Path8(strTarget);
        const int fd = ::open(target.constData(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(WriteAll(fd, stored.constData(), 100));
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::usleep(200000);
            ::_exit(WriteAll(fd, stored.constData() + 100, size_t(stored.size()) - 100) ? 0 : 1);
        }
        ::close(fd);
    });
    EXPECT_TRUE(GetAppProfile().WriteProfileString("Store", "k", "2"))
        << GetAppProfile().GetLastError().toStdString();
    CProfileStore::SetBeforeReplaceHook({});
    while (::wait(nullptr) > 0) {
    }
    QByteArray expected = stored;
    expected.replace("k=1", "k=2");
    EXPECT_EQ(profile.ReadBytes(), expected);

    // A file that stays cut for good is written from after all: the user may have meant it.
    profile.Set("Store", "k", "3");
    ASSERT_TRUE(WriteFileBytes(profile.Path(), "[Store]\r\nk=3\r\n"));
    EXPECT_TRUE(GetAppProfile().WriteProfileString("Store", "k", "4"));
    EXPECT_EQ(profile.ReadBytes(), "[Store]\r\nk=4\r\n");
}

// The file a write replaces stays beside the profile as .NAME~: a second name for it, the
// owner's alone, replaced by each write, never read as the profile.
TEST(SettingsProfileEditorRace, TheFileAWriteReplacesIsKeptBesideIt) {
    CTempProfile profile;
    const QString strBackup = profile.Dir() + "/.zarvok.ini~";
    profile.WriteBytes("; mine\r\n[S]\r\nk=1\r\n");
    ASSERT_EQ(::chmod(Path8(profile.Path()).constData(), 0644), 0);
    struct stat stOld;
    ASSERT_EQ(::stat(Path8(profile.Path()).constData(), &stOld), 0);
    profile.Set("S", "k", "2");
    EXPECT_EQ(ReadFileBytes(strBackup), "; mine\r\n[S]\r\nk=1\r\n");
    struct stat stBackup;
    ASSERT_EQ(::stat(Path8(strBackup).constData(), &stBackup), 0);
    EXPECT_EQ(stBackup.st_ino, stOld.st_ino) << "a link, not a copy";
    EXPECT_EQ(stBackup.st_nlink, 1u);
    EXPECT_EQ(FileMode(strBackup), 0600);
    EXPECT_EQ(FileMode(profile.Path()), 0644);
    profile.Set("S", "k", "3");
    EXPECT_EQ(ReadFileBytes(strBackup), "; mine\r\n[S]\r\nk=2\r\n");
    // A write that changes nothing replaces nothing.
    profile.Set("S", "k", "3");
    EXPECT_EQ(ReadFileBytes(strBackup), "; mine\r\n[S]\r\nk=2\r\n");
    // Never the profile: with the profile gone, reads take their defaults.
    ASSERT_TRUE(QFile::remove(profile.Path()));
    EXPECT_EQ(GetAppProfile().GetProfileString("S", "k", "none"), "none");
    profile.Set("S", "k", "4");
    EXPECT_EQ(profile.ReadBytes(), "[S]\r\nk=4\r\n");
    EXPECT_EQ(ReadFileBytes(strBackup), "; mine\r\n[S]\r\nk=2\r\n") << "no file was replaced";
    EXPECT_TRUE(QDir(profile.Dir())
                    .entryList({"*zarvok-writing*"}, QDir::Files | QDir::Hidden | QDir::System)
                    .isEmpty());
}

// A profile with another name of its own elsewhere: a link would make that name the backup's
// too, so the backup is a copy, and the other name keeps the old file as it was.
TEST(SettingsProfileEditorRace, AProfileWithAnotherNameIsCopiedAside) {
    CTempProfile profile;
    profile.WriteBytes("[S]\r\nk=1\r\n");
    ASSERT_EQ(::chmod(Path8(profile.Path()).constData(), 0644), 0);
    const QString strOther = profile.Dir() + "/other-name.ini";
    ASSERT_EQ(::link(Path8(profile.Path()).constData(), Path8(strOther).constData()), 0);
    profile.Set("S", "k", "2");
    const QString strBackup = profile.Dir() + "/.zarvok.ini~";
    EXPECT_EQ(ReadFileBytes(strBackup), "[S]\r\nk=1\r\n");
    EXPECT_EQ(FileMode(strBackup), 0600);
    EXPECT_EQ(FileMode(strOther), 0644);
    struct stat stBackup;
    struct stat stOther;
    ASSERT_EQ(::stat(Path8(strBackup).constData(), &stBackup), 0);
    ASSERT_EQ(::stat(Path8(strOther).constData(), &stOther), 0);
    EXPECT_NE(stBackup.st_ino, stOther.st_ino);
}

// A refused write leaves no lock file it made.
TEST(SettingsProfileEditorRace, ARefusedWriteLeavesNoLockFile) {
    CTempProfile profile;
    profile.WriteBytes("[S]\r\nk=1\r\n");
    ASSERT_EQ(::chmod(Path8(profile.Path()).constData(), 0444), 0);
    EXPECT_FALSE(GetAppProfile().WriteProfileString("S", "k", "2"));
    EXPECT_EQ(GetAppProfile().GetLastFailure().eKind, CWriteFailure::ReadOnly);
    EXPECT_EQ(QDir(profile.Dir()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"zarvok.ini"}));
    // One that was there before stays: it is another writer's too.
    ASSERT_EQ(::chmod(Path8(profile.Path()).constData(), 0644), 0);
    profile.Set("S", "k", "2");
    ASSERT_EQ(::chmod(Path8(profile.Path()).constData(), 0444), 0);
    EXPECT_FALSE(GetAppProfile().WriteProfileString("S", "k", "3"));
    EXPECT_TRUE(QFileInfo::exists(profile.Dir() + "/.zarvok.ini.lock"));
}

enum class EForeign { HeldFile, Fifo, ReadableFile, Symlink, Directory };

const char* ForeignName(EForeign e) {
    switch (e) {
    case EForeign::HeldFile:
        return "0666 file with its lock held";
    case EForeign::Fifo:
        return "FIFO";
    case EForeign::ReadableFile:
        return "0644 file";
    case EForeign::Symlink:
        return "symbolic link";
    case EForeign::Directory:
        return "directory";
    }
    return "";
}

// Runs as uid nUser (in a child when that is another user): makes the lock file of
// DIR/zarvok.ini the foreign way, and holds a lock on it where it can. Writes 'y' to nReady.
void MakeForeignLock(const QByteArray& dir, EForeign e, int nReady) {
    const QByteArray lock = dir + "/.zarvok.ini.lock";
    bool bOk = true;
    int fd = -1;
    switch (e) {
    case EForeign::HeldFile:
        fd = ::open(lock.constData(), O_RDWR | O_CREAT, 0666);
        bOk = fd >= 0 && ::fchmod(fd, 0666) == 0 && ::flock(fd, LOCK_EX) == 0;
        break;
    case EForeign::Fifo:
        bOk = ::mkfifo(lock.constData(), 0666) == 0;
        break;
    case EForeign::ReadableFile:
        fd = ::open(lock.constData(), O_RDWR | O_CREAT, 0644);
        bOk = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        break;
    case EForeign::Symlink:
        bOk = ::symlink("/dev/null", lock.constData()) == 0;
        break;
    case EForeign::Directory:
        bOk = ::mkdir(lock.constData(), 0777) == 0;
        break;
    }
    const char c = bOk ? 'y' : 'n';
    [[maybe_unused]] const ssize_t n = ::write(nReady, &c, 1);
}

// In a sticky folder that everyone can write to, another user makes the lock file first (or
// something else of that name): the write takes a lock of the user's own in the runtime folder
// instead, at once, and leaves nothing behind there.
TEST(SettingsProfileEditorRace, AnotherUsersLockFileInASharedFolderDoesNotHoldWritesUp) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two users";
    for (const EForeign e : {EForeign::HeldFile, EForeign::Fifo, EForeign::ReadableFile,
                             EForeign::Symlink, EForeign::Directory}) {
        for (const bool bRootWrites : {true, false}) {
            SCOPED_TRACE(ForeignName(e));
            SCOPED_TRACE(bRootWrites ? "root writes, nobody made it"
                                     : "nobody writes, root made it");
            CTempProfile profile;
            const QByteArray shared = Path8(profile.Dir() + "/shared");
            ASSERT_EQ(::mkdir(shared.constData(), 0777), 0);
            ASSERT_EQ(::chmod(shared.constData(), 01777), 0);
            ASSERT_EQ(::chmod(Path8(profile.Dir()).constData(), 0755), 0);
            int pipeFds[2];
            ASSERT_EQ(::pipe(pipeFds), 0);
            // The other user: a child that stays while the write is made.
            const pid_t other = ::fork();
            ASSERT_GE(other, 0);
            if (other == 0) {
                ::close(pipeFds[0]);
                if (bRootWrites && !DropRoot())
                    ::_exit(2);
                MakeForeignLock(shared, e, pipeFds[1]);
                ::pause();
                ::_exit(0);
            }
            ::close(pipeFds[1]);
            char c = 0;
            ASSERT_EQ(::read(pipeFds[0], &c, 1), 1);
            ::close(pipeFds[0]);
            ASSERT_EQ(c, 'y');
            const QString strProfile = QFile::decodeName(shared) + "/zarvok.ini";
            const std::string strResult = RunInChild([&]() -> std::string {
                if (!bRootWrites && !DropRoot())
                    return "cannot give up root";
                // A runtime folder of this test's own, so that other tests' locks do not show.
                QByteArray runtime = Path8(QDir::tempPath()) + "/zarvok-test-run-XXXXXX";
                if (!::mkdtemp(runtime.data()))
                    return "no runtime folder";
                qputenv("XDG_RUNTIME_DIR", runtime);
                CProfileStore store(strProfile);
                // Waiting on the other user's lock would end in Locked.
                store.SetLockTimeout(std::chrono::milliseconds(300));
                for (int i = 0; i < 3; ++i) {
                    if (!store.WriteProfileString("S", "k", QString::number(i)))
                        return "write failed: " + store.GetLastError().toStdString();
                }
                CProfileStore fresh(strProfile);
                if (fresh.GetProfileString("S", "k", "") != "2")
                    return "not written";
                // Nothing left in the runtime folder.
                int nErr = 0;
                const QByteArray folder = CProfileLock::RuntimeFolder(&nErr);
                if (folder.isEmpty())
                    return "no runtime folder";
                const QStringList left =
                    QDir(QFile::decodeName(folder))
                        .entryList({"zarvok-*.lock"}, QDir::Files | QDir::Hidden | QDir::System);
                if (!left.isEmpty())
                    return "left in the runtime folder: " + left.join(' ').toStdString();
                if (folder != runtime)
                    return "the lock was not in XDG_RUNTIME_DIR";
                ::rmdir(runtime.constData());
                return "";
            });
            EXPECT_EQ(strResult, "");
            ::kill(other, SIGKILL);
            ::waitpid(other, nullptr, 0);
            // The other user's file is as it was.
            struct stat st;
            ASSERT_EQ(::lstat((shared + "/.zarvok.ini.lock").constData(), &st), 0);
            EXPECT_NE(st.st_uid, bRootWrites ? 0u : 65534u);
        }
    }
}

// Two writers of the user's own that both find a foreign lock file use the same lock in the
// runtime folder: one waits for the other.
TEST(SettingsProfileEditorRace, WritersUsingTheRuntimeFolderStillTakeTurns) {
    CTempProfile profile;
    const QByteArray dir = Path8(profile.Dir());
    // Not a file of this user's: a directory.
    ASSERT_EQ(::mkdir((dir + "/.zarvok.ini.lock").constData(), 0700), 0);
    profile.Set("S", "k", "1");
    const int nDirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(nDirFd, 0);
    {
        CProfileLock held;
        ASSERT_EQ(held.Acquire(nDirFd, "zarvok.ini", std::chrono::milliseconds(1000)),
                  CProfileLock::Taken);
        EXPECT_TRUE(held.IsInRuntimeFolder());
        const std::string strResult = RunInChild([&]() -> std::string {
            CProfileStore store(profile.Path());
            store.SetLockTimeout(std::chrono::milliseconds(200));
            if (store.WriteProfileString("S", "k", "2"))
                return "wrote while another held the lock";
            return store.GetLastFailure().eKind == CWriteFailure::Locked ? "" : "not Locked";
        });
        EXPECT_EQ(strResult, "");
    }
    ::close(nDirFd);
    profile.Set("S", "k", "3");
    EXPECT_EQ(profile.ReadBytes(), "[S]\r\nk=3\r\n");
}

} // namespace

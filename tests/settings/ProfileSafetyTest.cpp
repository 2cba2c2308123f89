/*
 * Checks that the store neither loses nor invents data when the file changes behind its back, when
 * a write fails, is killed or meets other writers, and when the file is junk or huge. The tests
 * put bytes on disk, act through a store, and then compare the raw bytes or read again, often
 * through a new store that has nothing cached. Rival writers are a second store on the same path
 * or forked children. A child reports through its exit status or a returned string, because a
 * failed expectation inside it would not reach the parent's test result. Caching is observed
 * through the parse count.
 */
#include "TempProfile.h"
#include "settings/ProfileStore.h"

#include "ProfileTestUtil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Turns a path into the bytes that system calls take. The result is a temporary, so its
// constData() is valid only within the full expression that makes the call.
QByteArray Path8(const QString& str) {
    return QFile::encodeName(str);
}

// Sets the access and modification times to an exact nanosecond. Two quick writes can get the same
// timestamp from the file system, so the cache tests choose the times themselves instead of
// relying on the clock.
bool SetMtime(const QString& strPath, time_t nSec, long nNsec) {
    const timespec times[2] = {{nSec, nNsec}, {nSec, nNsec}};
    return ::utimensat(AT_FDCWD, Path8(strPath).constData(), times, 0) == 0;
}

// Lists the temporary files that writes use in a directory. Their names start with a dot, so
// without QDir::Hidden the list would be empty whatever is there and the checks on it would prove
// nothing.
QStringList TempFiles(const QString& strDir) {
    return QDir(strDir).entryList({".zarvok.ini.zarvok-writing-*"}, QDir::Files | QDir::Hidden);
}

TEST(SettingsProfileSafety, ReadsReuseTheParsedFileUntilItChanges) {
    CTempProfile profile;
    profile.WriteBytes("[S]\r\na=1\r\nb=2\r\n");
    CProfileStore& store = GetAppProfile();
    // Later counts are relative to this one, since the store may have parsed other files before.
    // The 600 reads that follow may add just one parse.
    const int nBase = store.GetParseCount();
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(store.GetProfileString("S", "a", ""), "1");
        ASSERT_EQ(store.GetProfileInt("S", "b", 0), 2);
        ASSERT_FALSE(store.HasKey("S", "c"));
    }
    EXPECT_EQ(store.GetParseCount(), nBase + 1);

    // Rewritten in place with another size.
    ASSERT_TRUE(WriteFileBytes(profile.Path(), "[S]\r\na=10\r\n"));
    ASSERT_TRUE(SetMtime(profile.Path(), 1000000, 1));
    EXPECT_EQ(store.GetProfileString("S", "a", ""), "10");
    EXPECT_EQ(store.GetParseCount(), nBase + 2);

    // Same size, same inode: only the modification time (one nanosecond) tells.
    ASSERT_TRUE(WriteFileBytes(profile.Path(), "[S]\r\na=20\r\n"));
    ASSERT_TRUE(SetMtime(profile.Path(), 1000000, 2));
    EXPECT_EQ(store.GetProfileString("S", "a", ""), "20");
    EXPECT_EQ(store.GetParseCount(), nBase + 3);

    // Same size and time, but another file renamed over it.
    const QString strOther = profile.Dir() + "/other";
    // The replacement has the same length and modification time as the file the store has cached,
    // so a cache that compares only those two would go on returning 20.
    ASSERT_TRUE(WriteFileBytes(strOther, "[S]\r\na=30\r\n"));
    ASSERT_TRUE(SetMtime(strOther, 1000000, 2));
    ASSERT_EQ(::rename(Path8(strOther).constData(), Path8(profile.Path()).constData()), 0);
    EXPECT_EQ(store.GetProfileString("S", "a", ""), "30");
    EXPECT_EQ(store.GetParseCount(), nBase + 4);

    // Our own write updates the cache; reading after it parses nothing.
    profile.Set("S", "a", "40");
    // Taken after the write, because a write may itself parse the file. Only the reads that follow
    // must leave the count alone.
    const int nAfterWrite = store.GetParseCount();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(store.GetProfileString("S", "a", ""), "40");
    EXPECT_EQ(store.GetParseCount(), nAfterWrite);

    // Another writer (another process) is noticed.
    CProfileStore other(profile.Path());
    // A second store on the same path shares no cache with the first, so to the first its write
    // looks like one from another process.
    ASSERT_TRUE(other.WriteProfileString("S", "a", "50"));
    EXPECT_EQ(store.GetProfileString("S", "a", ""), "50");

    // Deleted: defaults again.
    ASSERT_TRUE(QFile::remove(profile.Path()));
    EXPECT_EQ(store.GetProfileString("S", "a", "gone"), "gone");
}

// Under a snapshot another writer's change waits for the snapshot's end; the store's own
// writes show at once, and the first read of a new snapshot sees the file as it is.
TEST(SettingsProfileSafety, ASnapshotReadsOneVersionOfTheFile) {
    CTempProfile profile;
    profile.WriteBytes("[S]\r\na=1\r\nb=2\r\n");
    CProfileStore& store = GetAppProfile();
    CProfileStore other(profile.Path());
    {
        const CProfileStore::CSnapshot snapshot(store);
        // This first read fixes the version that the snapshot shows. The other store's write below
        // reaches the disk at once but stays invisible here.
        EXPECT_EQ(store.GetProfileString("S", "a", ""), "1");
        ASSERT_TRUE(other.WriteProfileString("S", "a", "changed"));
        {
            const CProfileStore::CSnapshot inner(store);
            EXPECT_EQ(store.GetProfileString("S", "a", ""), "1");
        }
        EXPECT_EQ(store.GetProfileString("S", "a", ""), "1") << "the inner end ended nothing";
        // Our own write starts from the file on disk and shows; so does the other change.
        ASSERT_TRUE(store.WriteProfileString("S", "b", "3"));
        EXPECT_EQ(store.GetProfileInt("S", "b", 0), 3);
        EXPECT_EQ(store.GetProfileString("S", "a", ""), "changed");
        ASSERT_TRUE(other.WriteProfileString("S", "a", "again"));
        EXPECT_EQ(store.GetProfileString("S", "a", ""), "changed");
    }
    EXPECT_EQ(store.GetProfileString("S", "a", ""), "again");

    // A snapshot taken while the file is missing reads defaults until it ends.
    ASSERT_TRUE(QFile::remove(profile.Path()));
    {
        const CProfileStore::CSnapshot snapshot(store);
        EXPECT_EQ(store.GetProfileString("S", "a", "none"), "none");
        ASSERT_TRUE(WriteFileBytes(profile.Path(), "[S]\r\na=back\r\n"));
        // A missing file is a version too. The snapshot keeps it even though the file exists again
        // by now.
        EXPECT_EQ(store.GetProfileString("S", "a", "none"), "none");
    }
    EXPECT_EQ(store.GetProfileString("S", "a", "none"), "back");
}

TEST(SettingsProfileSafety, AWriteKeepsWhatAnotherWriterAddedMeanwhile) {
    CTempProfile profile;
    profile.Set("S", "a", "1");
    CProfileStore other(profile.Path());
    ASSERT_TRUE(other.WriteProfileString("S", "b", "2"));
    profile.Set("S", "c", "3"); // our cache still holds the file without b
    // The key b survives only if the write reads the file again before changing it. New keys go to
    // the end of their section, which gives the order a, b, c.
    EXPECT_EQ(profile.ReadBytes(), "[S]\r\na=1\r\nb=2\r\nc=3\r\n");
}

TEST(SettingsProfileSafety, AFailureIsReportedOncePerRun) {
    CTempProfile profile;
    const QString strBlocker = profile.Dir() + "/blocker";
    // A regular file stands where the path needs a directory, so the write fails with ENOTDIR.
    // Unlike a permission failure, this one also happens to root.
    ASSERT_TRUE(WriteFileBytes(strBlocker, "not a directory"));
    CProfileStore store(strBlocker + "/zarvok.ini");
    QStringList reasons;
    store.SetWriteFailureHandler([&](const QString& strWhy) { reasons << strWhy; });

    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(store.WriteProfileString("S", "k", QString::number(i)));
    // Three failures in a row are one run and call the handler once. A successful write ends the
    // run, so the next failure is reported again.
    ASSERT_EQ(reasons.size(), 1);
    EXPECT_TRUE(reasons[0].contains(strBlocker)) << reasons[0].toStdString();
    EXPECT_TRUE(reasons[0].contains(QString::fromLocal8Bit(strerror(ENOTDIR))));
    EXPECT_EQ(store.GetLastError(), reasons[0]);

    ASSERT_TRUE(QFile::remove(strBlocker));
    // With the blocker gone its path does not exist at all, so this write succeeds only if the
    // store creates the missing directory.
    EXPECT_TRUE(store.WriteProfileString("S", "k", "ok")) << store.GetLastError().toStdString();
    EXPECT_TRUE(store.GetLastError().isEmpty());
    EXPECT_EQ(reasons.size(), 1);

    // A line break in a value would end the line early and turn the rest into a line of its own,
    // so the value is refused. These two refusals form the second run, and the empty key after the
    // next success starts the third.
    EXPECT_FALSE(store.WriteProfileString("S", "k", "two\nlines"));
    EXPECT_FALSE(store.WriteProfileString("S", "k", "two\nlines"));
    EXPECT_EQ(reasons.size(), 2);
    EXPECT_TRUE(store.WriteProfileString("S", "k", "ok"));
    EXPECT_FALSE(store.WriteProfileString("S", "", "v"));
    EXPECT_EQ(reasons.size(), 3);
    EXPECT_EQ(store.GetProfileString("S", "k", ""), "ok");
}

TEST(SettingsProfileSafety, NoRegularFileInPlaceOfTheFile) {
    // Opening a FIFO for reading normally blocks until a writer appears, so a store that opened it
    // like a plain file would hang here. Both kinds must read as defaults, and a write must
    // neither replace them nor leave a temporary file.
    for (bool bFifo : {false, true}) {
        SCOPED_TRACE(bFifo ? "fifo" : "directory");
        CTempProfile profile;
        if (bFifo)
            ASSERT_EQ(::mkfifo(Path8(profile.Path()).constData(), 0600), 0);
        else
            ASSERT_TRUE(QDir(profile.Dir()).mkdir("zarvok.ini"));
        EXPECT_EQ(GetAppProfile().GetProfileString("S", "k", "dflt"), "dflt");
        EXPECT_EQ(GetAppProfile().GetProfileInt("S", "k", 9), 9);
        EXPECT_FALSE(GetAppProfile().WriteProfileString("S", "k", "v"));
        EXPECT_TRUE(GetAppProfile().GetLastError().contains(profile.Path()));
        EXPECT_TRUE(TempFiles(profile.Dir()).isEmpty());
    }
}

// Permission checks do not apply to root, so as root the checks run in a child that has given
// up its privileges.
TEST(SettingsProfileSafety, ReadOnlyPlacesFailAndUnreadableFilesReadAsDefaults) {
    CTempProfile profile;
    profile.WriteBytes("[S]\r\nk=1\r\n");
    const QString strOpen = profile.Dir() + "/open";
    ASSERT_TRUE(QDir(profile.Dir()).mkdir("open"));
    const QString strReadOnly = strOpen + "/ro.ini";
    const QString strSecret = strOpen + "/secret.ini";
    ASSERT_TRUE(WriteFileBytes(strReadOnly, "[S]\r\nk=ro\r\n"));
    ASSERT_TRUE(WriteFileBytes(strSecret, "[S]\r\nk=secret\r\n"));
    const bool bRoot = ::geteuid() == 0;
    // Writable itself, so that only its directory stands in the way.
    ASSERT_EQ(::chmod(Path8(profile.Path()).constData(), 0666), 0);
    // This directory is writable, so what happens to the two files inside depends on their own
    // modes.
    ASSERT_EQ(::chmod(Path8(strOpen).constData(), 0777), 0);
    ASSERT_EQ(::chmod(Path8(strReadOnly).constData(), 0444), 0);
    // The checks run as another user if the test started as root, and as the owner otherwise. Mode
    // 0600 shuts out that other user, but the owner is shut out only by 0000. The directory below
    // follows the same pattern: 0755 keeps others from writing, 0555 also keeps the owner from it.
    ASSERT_EQ(::chmod(Path8(strSecret).constData(), bRoot ? 0600 : 0000), 0);
    ASSERT_EQ(::chmod(Path8(profile.Dir()).constData(), bRoot ? 0755 : 0555), 0);

    const std::string strResult = RunInChild([&]() -> std::string {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups.
        if (bRoot && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            return "cannot give up root";
        CProfileStore store(profile.Path());
        int nCalls = 0;
        store.SetWriteFailureHandler([&](const QString&) { ++nCalls; });
        if (store.GetProfileString("S", "k", "") != "1")
            return "the readable file did not read";
        for (int i = 0; i < 4; ++i) {
            if (store.WriteProfileString("S", "k", "2"))
                return "wrote into a read-only directory";
        }
        if (nCalls != 1)
            return "handler called " + std::to_string(nCalls) + " times";
        const QString strWhy = store.GetLastError();
        if (!strWhy.contains(profile.Path()) ||
            !strWhy.contains(QString::fromLocal8Bit(strerror(EACCES))))
            return "unclear reason: " + strWhy.toStdString();
        if (store.GetProfileString("S", "k", "") != "1")
            return "the file changed";

        CProfileStore readOnly(strReadOnly);
        // Replacing a file by rename needs write permission on its directory only, and this
        // directory grants it. The refusal must therefore come from the store looking at the mode
        // of the file itself.
        if (readOnly.WriteProfileString("S", "k", "2") ||
            readOnly.GetProfileString("S", "k", "") != "ro")
            return "wrote into a read-only file";
        if (!readOnly.GetLastError().contains("read-only"))
            return "unclear reason: " + readOnly.GetLastError().toStdString();

        CProfileStore secret(strSecret);
        if (secret.GetProfileString("S", "k", "dflt") != "dflt" || secret.HasKey("S", "k"))
            return "an unreadable file did not read as defaults";
        // The store cannot know what the unreadable file holds, so writing a new one would destroy
        // its other keys.
        if (secret.WriteProfileString("S", "k", "2"))
            return "wrote into an unreadable file";
        return "";
    });
    ::chmod(Path8(profile.Dir()).constData(), 0700);
    ::chmod(Path8(strSecret).constData(), 0600);
    // The modes are opened up again before the first check, so that the files can be read here and
    // the directory can be cleared even if a check fails.
    EXPECT_EQ(strResult, "");
    EXPECT_EQ(profile.ReadBytes(), "[S]\r\nk=1\r\n");
    EXPECT_EQ(ReadFileBytes(strReadOnly), "[S]\r\nk=ro\r\n");
    EXPECT_TRUE(TempFiles(profile.Dir()).isEmpty());
}

TEST(SettingsProfileSafety, LeftoversOfKilledWritersAreRemoved) {
    CTempProfile profile;
    // A user's own files, whatever they look like, stay; so does a temporary file of ours that
    // a writer is writing at this moment (newer than the lock).
    const QStringList keep = {
        ".zarvok.ini.keep",   "zarvok.ini.AbC123",   ".zarvok.ini.AbC12",
        ".other.ini.AbC123",  ".zarvok.ini.AbC1234", ".zarvok.ini.backup",
        ".zarvok.ini.AbC123", ".zarvok.ini.000000",  ".zarvok.ini.zarvok-writing-AbC"};
    for (const QString& strName : keep)
        ASSERT_TRUE(WriteFileBytes(profile.Dir() + "/" + strName, "partial"));
    // Only names with the full prefix and six characters after it count as leftovers. The list
    // above has near misses: the same ending without "zarvok-writing-", and that prefix with just
    // three characters.
    const QStringList leftovers = {".zarvok.ini.zarvok-writing-AbC123",
                                   ".zarvok.ini.zarvok-writing-000000"};
    for (const QString& strName : leftovers)
        ASSERT_TRUE(WriteFileBytes(profile.Dir() + "/" + strName, "partial"));
    // The write is what triggers the cleaning.
    profile.Set("S", "k", "v");
    QStringList left = QDir(profile.Dir()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    // The lock file is expected to remain after the write. Both lists are sorted the same way, so
    // the order in which the directory is listed does not matter.
    QStringList expected = keep + QStringList{"zarvok.ini", ".zarvok.ini.lock"};
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST(SettingsProfileSafety, OtherProcessesHonourTheLock) {
    CTempProfile profile;
    // This first write also creates the lock file, which the open below needs because it does not
    // pass O_CREAT.
    profile.Set("S", "k", "old");
    const int nLockFd = ::open(Path8(profile.Dir() + "/.zarvok.ini.lock").constData(), O_RDWR);
    ASSERT_GE(nLockFd, 0);
    ASSERT_EQ(::flock(nLockFd, LOCK_EX), 0);
    // While the lock is held a write can only wait and then give up: whatever the machine's
    // load, it cannot get through.
    auto write = [&](std::chrono::milliseconds timeout) {
        // A flock belongs to the opened file, not to the process. The child inherits nLockFd, but
        // its store opens the lock file anew and so has to wait like a stranger. It exits with 0
        // for a write that got through, 3 for a lock it could not get and 1 for another failure.
        const pid_t pid = ::fork();
        if (pid == 0) {
            CProfileStore store(profile.Path());
            store.SetLockTimeout(timeout);
            if (store.WriteProfileString("S", "k", "new"))
                ::_exit(0);
            ::_exit(store.GetLastFailure().eKind == CWriteFailure::Locked ? 3 : 1);
        }
        int nStatus = 0;
        ::waitpid(pid, &nStatus, 0);
        return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    };
    EXPECT_EQ(write(std::chrono::milliseconds(200)), 3);
    EXPECT_EQ(profile.ReadBytes(), "[S]\r\nk=old\r\n");
    ::flock(nLockFd, LOCK_UN);
    ::close(nLockFd);
    EXPECT_EQ(write(std::chrono::milliseconds(10000)), 0);
    EXPECT_EQ(profile.ReadBytes(), "[S]\r\nk=new\r\n");
    // Only the owner can open the lock.
    struct stat st;
    ASSERT_EQ(::stat(Path8(profile.Dir() + "/.zarvok.ini.lock").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A child writes eight keys in turn, write j giving key j % 8 the value j, and is killed at
// moments spread over its writes. The file then holds the state after some number of whole
// writes: for the last write seen, every key holds the last value written to it by then.
TEST(SettingsProfileSafety, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    CTempProfile profile;
    constexpr int kKeys = 8;
    // Large enough that a write takes a while, so kills land inside writes.
    QByteArray prefix = "; padding\r\n[Pad]\r\n";
    // The padding comes to about 900 KB.
    for (int i = 0; i < 10000; ++i)
        prefix += "pad" + QByteArray::number(i) + "=" + QByteArray(80, 'p') + "\r\n";
    prefix += "[A]\r\n";
    QByteArray keys;
    for (int k = 0; k < kKeys; ++k)
        keys += "k" + QByteArray::number(k) + "=v000000\r\n";
    const QByteArray suffix = "[Z]\r\nend=1";
    profile.WriteBytes(prefix + keys + suffix);
    // Pads to six digits, so 17 becomes v000017, as wide as the v000000 in the file. The file size
    // then stays constant for all writes, and a wrong size reveals a partly written file.
    auto valueOf = [](int j) { return QString("v%1").arg(j, 6, 10, QChar('0')); };

    // Kills are spread over a few times what a child's first write takes on this machine.
    QElapsedTimer timer;
    timer.start();
    {
        CProfileStore store(profile.Path());
        // Two writes are timed, and the second puts k0 back to its starting value. Dividing
        // nanoseconds by 2000 gives the average of one write in microseconds.
        ASSERT_TRUE(store.WriteProfileString("A", "k0", valueOf(999999)));
        ASSERT_TRUE(store.WriteProfileString("A", "k0", valueOf(0)));
    }
    const qint64 nWriteUs = qMax<qint64>(timer.nsecsElapsed() / 2000, 100);

    int nLastSeen = 0;
    int nTrials = 0;
    // The delay before the kill runs from 1/5 to 20/5 of a write's time. As 7 and 20 have no
    // common factor, 20 trials in a row use all 20 delays: trial 3 gives 21 % 20 = 1 and so waits
    // 2/5.
    for (int nTrial = 0; nTrial < 60; ++nTrial, ++nTrials) {
        SCOPED_TRACE(nTrial);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CProfileStore store(profile.Path());
            // The child carries on numbering after the last write seen and loops until it is
            // killed. If it started again at 1, older values would overwrite newer ones and the
            // check below would not hold.
            for (int j = nLastSeen + 1;; ++j)
                store.WriteProfileString("A", QString("k%1").arg(j % kKeys), valueOf(j));
        }
        ::usleep(useconds_t(nWriteUs * (1 + (nTrial * 7) % 20) / 5));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);

        // The child has been waited for, so nothing writes to the file any more.
        const QByteArray bytes = profile.ReadBytes();
        ASSERT_EQ(bytes.size(), prefix.size() + keys.size() + suffix.size());
        ASSERT_TRUE(bytes.startsWith(prefix));
        ASSERT_TRUE(bytes.endsWith(suffix));
        CProfileStore fresh(profile.Path());
        int values[kKeys];
        int nLast = 0;
        for (int k = 0; k < kKeys; ++k) {
            const QString strValue = fresh.GetProfileString("A", QString("k%1").arg(k), "");
            ASSERT_TRUE(strValue.startsWith('v')) << strValue.toStdString();
            values[k] = strValue.mid(1).toInt();
            nLast = qMax(nLast, values[k]);
        }
        // This child went on from where the last one left the file.
        ASSERT_GE(nLast, nLastSeen);
        for (int k = 0; k < kKeys; ++k) {
            // Finds the newest write up to nLast that went to key k. With nLast 13, key 5 expects
            // 13 and key 6 expects 13 - 7 = 6. In C++ the remainder of a negative number is
            // negative, hence the added kKeys: with nLast 3, key 6 gets 3 - 5 = -2, meaning it was
            // not written yet and still holds 0.
            int nWant = nLast - ((nLast - k) % kKeys + kKeys) % kKeys;
            if (nWant <= 0)
                nWant = 0;
            EXPECT_EQ(values[k], nWant) << "key " << k << ", last write " << nLast;
        }
        EXPECT_EQ(fresh.GetProfileString("Z", "end", ""), "1");
        EXPECT_EQ(fresh.GetProfileString("Pad", "pad9999", ""), QString(80, u'p'));
        nLastSeen = nLast;
    }
    EXPECT_GT(nLastSeen, nTrials / 4) << "the children did get writes through";
    // Killed children may have left temporary files behind. One more complete write has to clear
    // them away.
    profile.Set("A", "k0", "v-done");
    EXPECT_TRUE(TempFiles(profile.Dir()).isEmpty());
    std::printf("[  kills   ] %d kills at random moments, %d writes in all\n", nTrials, nLastSeen);
}

// Four processes write different keys of one profile at once, one of them halfway through with
// a character that turns the file into UTF-8: every write is there at the end.
TEST(SettingsProfileSafety, ConcurrentWritersLoseNothing) {
    CTempProfile profile;
    profile.WriteBytes("[S]\r\nfirst=1\r\n[T]\r\nother=1\r\n");
    constexpr int kWriters = 4;
    constexpr int kWrites = 500;
    auto keyOf = [](int c, int i) { return QString("w%1k%2").arg(c).arg(i); };
    // Writer 3 adds an emoji from its write 250 on. Shift-JIS has no code for it, so the file
    // changes encoding while the others keep writing.
    auto valueOf = [](int c, int i) {
        return c == 3 && i >= kWrites / 2 ? QString("%1 \U0001F600").arg(i)
                                          : QString::number(i * 7 + c);
    };
    // Writers 0 and 2 share a section that exists. Writers 1 and 3 share one that the file lacks
    // at first, so they also compete to create it.
    auto sectionOf = [](int c) { return c % 2 == 0 ? QString("S") : QStringLiteral("名刺"); };
    pid_t pids[kWriters];
    for (int c = 0; c < kWriters; ++c) {
        pids[c] = ::fork();
        ASSERT_GE(pids[c], 0);
        if (pids[c] == 0) {
            CProfileStore store(profile.Path());
            bool bOk = true;
            // The write stands before && bOk, so it is still made after an earlier one has failed.
            for (int i = 0; i < kWrites; ++i)
                bOk = store.WriteProfileString(sectionOf(c), keyOf(c, i), valueOf(c, i)) && bOk;
            ::_exit(bOk ? 0 : 1);
        }
    }
    for (pid_t pid : pids) {
        int nStatus = 0;
        ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << nStatus;
    }
    CProfileStore fresh(profile.Path());
    int nChecked = 0;
    for (int c = 0; c < kWriters; ++c) {
        for (int i = 0; i < kWrites; ++i, ++nChecked) {
            ASSERT_EQ(fresh.GetProfileString(sectionOf(c), keyOf(c, i), ""), valueOf(c, i))
                << keyOf(c, i).toStdString();
        }
    }
    EXPECT_EQ(fresh.GetProfileString("T", "other", ""), "1");
    // The byte-order mark shows that the conversion took place, and the lines that were there
    // before follow it unchanged.
    EXPECT_TRUE(profile.ReadBytes().startsWith("\xEF\xBB\xBF[S]\r\nfirst=1\r\n"));
    EXPECT_TRUE(TempFiles(profile.Dir()).isEmpty());
    std::printf("[ writes   ] %d writes from %d processes, every one there\n", nChecked, kWriters);
}

TEST(SettingsProfileSafety, NulBytesAreJunk) {
    CTempProfile profile;
    // The NUL bytes sit in a key, after a value, on a line of their own and before a header. Bytes
    // has to keep them, as a plain conversion from a C string would stop at the first.
    const QByteArray original = Bytes("[A]\r\nk\0=1\r\nj=2\0\r\n\0\0\0\r\nm=3\r\n\0[B]\r\nb=1\r\n");
    profile.WriteBytes(original);
    CProfileStore& store = GetAppProfile();
    EXPECT_FALSE(store.HasKey("A", "k"));
    EXPECT_FALSE(store.HasKey("A", "j"));
    EXPECT_EQ(store.GetProfileString("A", "m", ""), "3");
    EXPECT_EQ(store.GetProfileString("A", "b", ""), "1"); // "\0[B]" is no header
    EXPECT_FALSE(store.HasKey("B", "b"));
    profile.Set("A", "m", "4");
    // One byte differs from the original: the junk lines have to survive the write as they are.
    QByteArray expected = original;
    expected.replace("m=3", "m=4");
    EXPECT_EQ(profile.ReadBytes(), expected);
}

TEST(SettingsProfileSafety, MegabyteLines) {
    CTempProfile profile;
    const QByteArray mb(1 << 20, 'x');
    const QByteArray original = "[A]\r\nbig=" + mb + "\r\nnum=" + QByteArray(1 << 20, '7') +
                                "\r\n" + mb + "\r\n[" + mb + "]\r\nin=1\r\n[B]\r\nz=2";
    profile.WriteBytes(original);
    CProfileStore& store = GetAppProfile();
    EXPECT_EQ(store.GetProfileString("A", "big", ""), QString(259, u'x'));
    // The digits go far beyond the range of an int, so the result must stop at the limit instead
    // of wrapping round.
    EXPECT_EQ(store.GetProfileInt("A", "num", 0), 32767);
    // The 259-byte limit applies to the value that is read, not to the section name, which is
    // found at its full length of a megabyte.
    EXPECT_EQ(store.GetProfileString(QString::fromLatin1(mb), "in", ""), "1");
    EXPECT_EQ(store.GetProfileString("B", "z", ""), "2");
    profile.Set("B", "z", "3");
    // The last line had no line ending, and the write must not add one.
    EXPECT_EQ(profile.ReadBytes(), original.left(original.size() - 1) + "3");
}

TEST(SettingsProfileSafety, RandomGarbageIsKeptAndIgnored) {
    CTempProfile profile;
    QByteArray garbage(1 << 20, '\0');
    // A xorshift generator with a fixed start value, so each run tests the same bytes and a
    // failure can be repeated. The state must not start at zero, since it would stay there.
    quint32 nState = 2463534242u;
    for (char& c : garbage) {
        nState ^= nState << 13;
        nState ^= nState >> 17;
        nState ^= nState << 5;
        c = char(nState);
    }
    // The leading line feed ends whatever line the garbage stops in, so the header starts a line
    // of its own.
    profile.WriteBytes(garbage + "\n[Zq]\nk=ok\n");
    CProfileStore& store = GetAppProfile();
    EXPECT_EQ(store.GetProfileString("Zq", "k", ""), "ok");
    EXPECT_EQ(store.GetProfileString("Zq", "none", "dflt"), "dflt");
    profile.Set("Zq", "k", "new");
    EXPECT_EQ(profile.ReadBytes(), garbage + "\n[Zq]\nk=new\n");
}

TEST(SettingsProfileSafety, ATwentyMegabyteFileParsesInLinearTime) {
    CTempProfile profile;
    QByteArray bytes;
    bytes.reserve(21 << 20);
    int nKey = 0;
    while (bytes.size() < (10 << 20)) {
        // Each section holds 100 keys, so Item777 is found in T7.
        bytes += "[T" + QByteArray::number(nKey / 100) + "]\r\n";
        for (int i = 0; i < 100; ++i, ++nKey)
            bytes += "Item" + QByteArray::number(nKey) + " = value " + QByteArray::number(nKey) +
                     " with some text to make a line of a realistic length\r\n";
    }
    // Two extremes follow: a single line of 5 MB without '=', then five million empty lines.
    bytes += QByteArray(5 << 20, 'j') + "\r\n";
    bytes += QByteArray(5 << 20, '\n');
    bytes += "[End]\r\nk=found\r\n";
    profile.WriteBytes(bytes);

    QElapsedTimer timer;
    timer.start();
    CProfileStore& store = GetAppProfile();
    EXPECT_EQ(store.GetProfileString("End", "k", ""), "found");
    EXPECT_EQ(store.GetProfileString("T7", "Item777", ""), "value 777 with some text to make a "
                                                           "line of a realistic length");
    // The value starts with a letter and so reads as 0. The default is -1, which means that 0
    // proves the last key was found.
    EXPECT_EQ(store.GetProfileInt("T" + QString::number((nKey - 1) / 100),
                                  "item" + QString::number(nKey - 1), -1),
              0);
    profile.Set("End", "k", "again");
    EXPECT_EQ(store.GetProfileString("End", "k", ""), "again");
    // Seconds for a linear parse even in a sanitizer build; a quadratic one takes hours.
    EXPECT_LT(timer.elapsed(), 30000);
    // "found" and "again" have the same length, so the size must not change.
    EXPECT_EQ(profile.ReadBytes().size(), bytes.size());
}

} // namespace

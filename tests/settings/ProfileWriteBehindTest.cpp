// The window's writes: taken at once into what reads give back, made by the writer thread,
// merged, and on disk soon after the last one without anyone asking.
#include "TempProfile.h"
#include "settings/ProfileStore.h"

#include "ProfileTestUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The program's store as the window sets it up, for one test.
class WriteBehind : public ::testing::Test {
protected:
    WriteBehind() {
        GetAppProfile().SetWriteFailureHandler(
            [this](const QString& strWhy) { m_failures << strWhy; });
        GetAppProfile().SetWriteBehind(true);
    }
    ~WriteBehind() override {
        GetAppProfile().SetWriteBehind(false);
        GetAppProfile().SetWriteFailureHandler({});
        GetAppProfile().SetLockTimeout(std::chrono::milliseconds(10000));
    }
    // What another process reading the file now finds.
    QString OnDisk(const QString& strSection, const QString& strKey) {
        return CProfileStore(m_profile.Path()).GetProfileString(strSection, strKey, "(none)");
    }
    // The failure reports the writer thread queued for this one.
    void Deliver() { QCoreApplication::processEvents(); }

    CTempProfile m_profile;
    QStringList m_failures;
};

// The profile's lock, as another writer holding it.
class CHeldLock {
public:
    explicit CHeldLock(const QString& strDir)
        : m_nFd(::open(QFile::encodeName(strDir + "/.zarvok.ini.lock").constData(),
                       O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (m_nFd >= 0)
            m_bHeld = ::flock(m_nFd, LOCK_EX) == 0;
    }
    ~CHeldLock() { Release(); }
    bool IsHeld() const { return m_bHeld; }
    void Release() {
        if (m_nFd >= 0)
            ::close(m_nFd);
        m_nFd = -1;
    }

private:
    int m_nFd;
    bool m_bHeld = false;
};

// Forty values of one field, as fast as keys come, take far fewer writes than values, and the
// file ends with the last.
TEST_F(WriteBehind, KeystrokesThatFollowCloselyAreOneWrite) {
    m_profile.Set("Default", "氏名1", "");
    GetAppProfile().WaitForQueuedWrites();
    const int nBefore = GetAppProfile().GetQueuedWriteCount();
    QString strTyped;
    for (const QChar c : QStringLiteral("山田太郎abcdefghijklmnopqrstuvwxyz0123456789")) {
        strTyped += c;
        ASSERT_TRUE(GetAppProfile().WriteProfileString("Default", "氏名1", strTyped));
    }
    GetAppProfile().WaitForQueuedWrites();
    const int nWrites = GetAppProfile().GetQueuedWriteCount() - nBefore;
    EXPECT_GE(nWrites, 1);
    EXPECT_LT(nWrites, 10) << "40 keys";
    EXPECT_EQ(OnDisk("Default", "氏名1"), strTyped);
    Deliver();
    EXPECT_TRUE(m_failures.isEmpty());
}

// Nothing asks for it, and still the value reaches the file soon after the last write, however
// long that takes here (the test waits, it does not time).
TEST_F(WriteBehind, TheLastValueReachesTheFileByItself) {
    m_profile.Set("Default", "氏名1", "old");
    GetAppProfile().WaitForQueuedWrites();
    QElapsedTimer timer;
    for (const char* psz : {"a", "ab", "abc"})
        GetAppProfile().WriteProfileString("Default", "氏名1", psz);
    timer.start();
    while (OnDisk("Default", "氏名1") != "abc" && timer.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const qint64 nMs = timer.elapsed();
    // The writer lets go of its queue just after the file is in place.
    while (GetAppProfile().HasQueuedWrites() && timer.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(OnDisk("Default", "氏名1"), "abc");
    EXPECT_FALSE(GetAppProfile().HasQueuedWrites());
    std::printf("[ behind   ] on disk %lld ms after the last write\n", static_cast<long long>(nMs));
}

// While the write waits for another writer's lock, every read gives back what was written:
// text, number, whole value and the key's presence; then it is written.
TEST_F(WriteBehind, ReadsDuringAPendingWriteSeeIt) {
    m_profile.Set("Default", "Initial", "1");
    GetAppProfile().WaitForQueuedWrites();
    CHeldLock lock(m_profile.Dir());
    ASSERT_TRUE(lock.IsHeld());
    ASSERT_TRUE(GetAppProfile().WriteProfileString("Default", "Initial", "25"));
    ASSERT_TRUE(GetAppProfile().WriteProfileString("Default", "氏名1", "山田"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(GetAppProfile().HasQueuedWrites());
    EXPECT_EQ(GetAppProfile().GetProfileInt("Default", "Initial", 0), 25);
    EXPECT_EQ(GetAppProfile().GetProfileString("Default", "Initial", ""), "25");
    EXPECT_EQ(GetAppProfile().GetProfileStringWhole("Default", "氏名1", ""), "山田");
    EXPECT_TRUE(GetAppProfile().HasKey("default", "氏名1"));
    {
        CProfileStore::CSnapshot snapshot(GetAppProfile());
        EXPECT_EQ(GetAppProfile().GetProfileString("Default", "氏名1", ""), "山田");
    }
    EXPECT_EQ(OnDisk("Default", "Initial"), "1") << "not yet written";
    lock.Release();
    GetAppProfile().WaitForQueuedWrites();
    EXPECT_EQ(OnDisk("Default", "Initial"), "25");
    EXPECT_EQ(OnDisk("Default", "氏名1"), "山田");
    Deliver();
    EXPECT_TRUE(m_failures.isEmpty());
}

// The file as the writer left it is what the store reads from next: its own writes cost the
// window no parse of the file, and the values read back as written.
TEST_F(WriteBehind, TheWritersParseIsReadWithoutParsingAgain) {
    m_profile.WriteBytes("[Default]\r\nInitial=1\r\n[Option]\r\nColumn=2\r\n");
    EXPECT_EQ(GetAppProfile().GetProfileString("Option", "Column", ""), "2");
    const int nParses = GetAppProfile().GetParseCount();
    for (int n = 2; n <= 6; ++n) {
        GetAppProfile().WriteProfileString("Default", "Initial", QString::number(n));
        GetAppProfile().WaitForQueuedWrites();
        EXPECT_EQ(GetAppProfile().GetProfileInt("Default", "Initial", 0), n);
        EXPECT_EQ(GetAppProfile().GetProfileString("Option", "Column", ""), "2");
    }
    EXPECT_EQ(GetAppProfile().GetParseCount(), nParses);
    EXPECT_EQ(m_profile.ReadBytes(), "[Default]\r\nInitial=6\r\n[Option]\r\nColumn=2\r\n");
}

// Another program changes the file between two of the window's writes: the window reads its
// change, and the next write keeps it.
TEST_F(WriteBehind, AnotherProgramsChangeBetweenWritesIsKept) {
    m_profile.Set("Default", "氏名1", "one");
    GetAppProfile().WaitForQueuedWrites();
    EXPECT_EQ(GetAppProfile().GetProfileString("Default", "氏名1", ""), "one");
    // An editor's save in place, a moment later than the window's write.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    QByteArray bytes = m_profile.ReadBytes();
    bytes.append("[Other]\r\nk=edited\r\n");
    m_profile.WriteBytes(bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(GetAppProfile().GetProfileString("Other", "k", ""), "edited");
    GetAppProfile().WriteProfileString("Default", "氏名1", "two");
    GetAppProfile().WaitForQueuedWrites();
    EXPECT_EQ(OnDisk("Default", "氏名1"), "two");
    EXPECT_EQ(OnDisk("Other", "k"), "edited");
    EXPECT_EQ(GetAppProfile().GetProfileString("Other", "k", ""), "edited");
    EXPECT_EQ(GetAppProfile().GetProfileString("Default", "氏名1", ""), "two");
    Deliver();
    EXPECT_TRUE(m_failures.isEmpty());
}

// A file made read-only is refused at once, as a write made at once is; a run of failures is
// reported once, the values are not kept for a later write behind the user's back, and the
// file stays as it was.
TEST_F(WriteBehind, AReadOnlyFileIsRefusedAtOnceAndReportedOnce) {
    m_profile.WriteBytes("[Default]\r\nInitial=1\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(m_profile.Path()).constData(), 0444), 0);
    for (const char* psz : {"2", "23", "234"}) {
        EXPECT_FALSE(GetAppProfile().WriteProfileString("Default", "Initial", psz));
        EXPECT_FALSE(GetAppProfile().HasQueuedWrites());
    }
    EXPECT_EQ(m_failures.size(), 1) << m_failures.join('\n').toStdString();
    EXPECT_EQ(GetAppProfile().GetLastFailure().eKind, CWriteFailure::ReadOnly);
    EXPECT_EQ(m_profile.ReadBytes(), "[Default]\r\nInitial=1\r\n");
    EXPECT_EQ(GetAppProfile().GetProfileInt("Default", "Initial", 0), 1);
    // Writable again: the next value is written, and a later failure is a new run.
    ASSERT_EQ(::chmod(QFile::encodeName(m_profile.Path()).constData(), 0600), 0);
    GetAppProfile().WriteProfileString("Default", "Initial", "5");
    GetAppProfile().WaitForQueuedWrites();
    Deliver();
    EXPECT_EQ(OnDisk("Default", "Initial"), "5");
    EXPECT_EQ(m_failures.size(), 1);
}

// A failure only the write itself meets (here another writer holds the lock for longer than a
// write waits for it) comes from the writer thread: the values were taken, the run is reported
// once, and nothing is written behind the user's back later.
TEST_F(WriteBehind, AFailedQueuedWriteIsReportedOnceAndNotMadeLater) {
    m_profile.WriteBytes("[Default]\r\nInitial=1\r\n");
    CHeldLock lock(m_profile.Dir());
    ASSERT_TRUE(lock.IsHeld());
    GetAppProfile().SetWriteBehind(false);
    GetAppProfile().SetLockTimeout(std::chrono::milliseconds(200));
    GetAppProfile().SetWriteBehind(true);
    for (const char* psz : {"2", "23", "234"}) {
        EXPECT_TRUE(GetAppProfile().WriteProfileString("Default", "Initial", psz));
        GetAppProfile().WaitForQueuedWrites();
        Deliver();
    }
    EXPECT_EQ(m_failures.size(), 1) << m_failures.join('\n').toStdString();
    EXPECT_EQ(GetAppProfile().GetLastFailure().eKind, CWriteFailure::Locked);
    lock.Release();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_profile.ReadBytes(), "[Default]\r\nInitial=1\r\n");
    EXPECT_EQ(GetAppProfile().GetProfileInt("Default", "Initial", 0), 1);
}

// A value that cannot be stored is refused at once, as without the writer thread; the others of
// the call are still written.
TEST_F(WriteBehind, AValueThatCannotBeStoredIsRefusedAtOnce) {
    EXPECT_FALSE(
        GetAppProfile().WriteProfileStrings("Default", {{"氏名1", "two\nlines"}, {"氏名2", "ok"}}));
    EXPECT_EQ(GetAppProfile().GetLastFailure().eKind, CWriteFailure::LineBreak);
    EXPECT_EQ(m_failures.size(), 1);
    GetAppProfile().WaitForQueuedWrites();
    EXPECT_EQ(OnDisk("Default", "氏名2"), "ok");
    EXPECT_EQ(OnDisk("Default", "氏名1"), "(none)");
}

// Turning the writer off (the program ends, another profile is opened) writes what is queued.
TEST_F(WriteBehind, WhatIsQueuedIsWrittenWhenTheWriterStops) {
    CHeldLock lock(m_profile.Dir());
    ASSERT_TRUE(lock.IsHeld());
    GetAppProfile().WriteProfileString("Default", "氏名1", "last words");
    std::thread release([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        lock.Release();
    });
    GetAppProfile().SetWriteBehind(false);
    release.join();
    EXPECT_EQ(OnDisk("Default", "氏名1"), "last words");
}

} // namespace

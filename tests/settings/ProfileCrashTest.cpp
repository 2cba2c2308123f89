// A writer killed at every system call of one write, before the call and after it: the profile
// is always the old file or the new one byte for byte, it reads, its permissions and symbolic
// link stay, and a temporary file left by the kill is gone after the next write.
#include "TempProfile.h"
#include "settings/Cp932.h"
#include "settings/ProfileStore.h"

#include "ProfileTestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

enum class ERun { Killed, Finished, NoTrace };

// Forks; the child runs fn under ptrace and is killed at its nStop-th system-call stop (the
// entry and the exit of a call are one stop each). Finished when fn ended before that.
ERun RunAndKillAt(int nStop, const std::function<void()>& fn) {
    const pid_t pid = ::fork();
    if (pid < 0)
        return ERun::NoTrace;
    if (pid == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(3);
        ::raise(SIGSTOP);
        fn();
        ::_exit(0);
    }
    int nStatus = 0;
    if (::waitpid(pid, &nStatus, 0) != pid || !WIFSTOPPED(nStatus)) {
        ::waitpid(pid, &nStatus, 0);
        return ERun::NoTrace;
    }
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int nStops = 0;
    long nSignal = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(nSignal)) != 0)
            return ERun::NoTrace;
        nSignal = 0;
        if (::waitpid(pid, &nStatus, 0) != pid)
            return ERun::NoTrace;
        if (WIFEXITED(nStatus) || WIFSIGNALED(nStatus))
            return ERun::Finished;
        if (WSTOPSIG(nStatus) != (SIGTRAP | 0x80)) {
            nSignal = WSTOPSIG(nStatus) == SIGSTOP ? 0 : WSTOPSIG(nStatus);
            continue;
        }
        if (++nStops == nStop) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &nStatus, 0);
            return ERun::Killed;
        }
    }
}

QStringList TempFiles(const QString& strDir) {
    return QDir(strDir).entryList({".*.ini.zarvok-writing-*"}, QDir::Files | QDir::Hidden);
}

struct CScenario {
    const char* pszName;
    bool bFileBefore;
    bool bSymlink;
    QString strSection;
    QString strKey;
    QString strValue;
};

struct CTally {
    int nKills = 0;
    int nOld = 0;
    int nNew = 0;
    int nLeftovers = 0;
};

TEST(SettingsProfileCrash, AKillAtAnySystemCallLeavesTheOldOrTheNewFile) {
    QByteArray original = "; cards\r\n[Option]\r\nCurTitle=Default\r\nColumn=2\r\n[Default]\r\n" +
                          Cp932::Encode(u"氏名1=山田 太郎\r\n住所1=東京都千代田区①\r\n"_s) +
                          "[Recent File List]\r\nFile1=C:\\A.ZVK\r\n";
    for (int i = 0; i < 200; ++i) // some bulk, so that the data takes more than one write call
        original += "Pad" + QByteArray::number(i) + "=" + QByteArray(60, 'p') + "\r\n";
    const CScenario scenarios[] = {
        {"value replaced in place", true, false, "Default", u"氏名1"_s, u"鈴木 一郎"_s},
        {"key added", true, false, "Default", u"氏名2"_s, u"佐藤"_s},
        {"section added", true, false, u"営業部"_s, u"氏名1"_s, u"田中"_s},
        {"file turned into UTF-8", true, false, "Default", u"氏名1"_s, u"山田 😀"_s},
        {"first write, no file yet", false, false, "Option", "CurTitle", u"営業部"_s},
        {"through a symbolic link", true, true, "Default", u"住所1"_s, u"大阪府"_s},
    };

    CTally total;
    for (const CScenario& s : scenarios) {
        SCOPED_TRACE(s.pszName);
        CTempProfile profile;
        const QString strReal = profile.Dir() + "/real/cards.ini";
        const QString strTarget = s.bSymlink ? strReal : profile.Path();
        auto reset = [&] {
            QDir(profile.Dir()).removeRecursively();
            if (!QDir().mkpath(profile.Dir()))
                return false;
            if (s.bSymlink &&
                (!QDir().mkpath(profile.Dir() + "/real") ||
                 ::symlink("real/cards.ini", QFile::encodeName(profile.Path()).constData()) != 0))
                return false;
            return !s.bFileBefore || (WriteFileBytes(strTarget, original) &&
                                      ::chmod(QFile::encodeName(strTarget).constData(), 0640) == 0);
        };
        // The value before, and the file that a write nothing interrupts makes.
        ASSERT_TRUE(reset());
        const QString strOld =
            CProfileStore(profile.Path()).GetProfileString(s.strSection, s.strKey, "\x01");
        ASSERT_TRUE(
            CProfileStore(profile.Path()).WriteProfileString(s.strSection, s.strKey, s.strValue));
        const QByteArray written = ReadFileBytes(strTarget);
        const int nMode = s.bFileBefore ? 0640 : 0600;

        CTally tally;
        for (int nStop = 1;; ++nStop) {
            SCOPED_TRACE(nStop);
            ASSERT_TRUE(reset());
            CProfileStore store(profile.Path());
            const ERun run = RunAndKillAt(
                nStop, [&] { store.WriteProfileString(s.strSection, s.strKey, s.strValue); });
            if (run == ERun::NoTrace)
                GTEST_SKIP() << "ptrace is not allowed here; the timed kills of "
                                "SettingsProfileSafety still run";
            if (run == ERun::Finished)
                break;
            ++tally.nKills;

            const QByteArray bytes = ReadFileBytes(strTarget);
            const bool bExists = FileExists(strTarget);
            const bool bOld = s.bFileBefore ? bExists && bytes == original : !bExists;
            const bool bNew = bExists && bytes == written;
            ASSERT_TRUE(bOld || bNew) << bytes.left(200).toStdString();
            tally.nOld += bOld;
            tally.nNew += bNew;
            if (bExists) {
                EXPECT_EQ(FileMode(strTarget), nMode);
            }
            if (s.bSymlink) {
                EXPECT_TRUE(QFileInfo(profile.Path()).isSymLink());
            }

            CProfileStore fresh(profile.Path());
            const QString strRead = fresh.GetProfileString(s.strSection, s.strKey, "\x01");
            EXPECT_EQ(strRead, bNew ? s.strValue : strOld);
            if (s.bFileBefore) {
                EXPECT_EQ(fresh.GetProfileString("Recent File List", "File1", ""), "C:\\A.ZVK");
            }

            // A leftover is the killed writer's; the next write removes it.
            const QString strDir = QFileInfo(strTarget).absolutePath();
            tally.nLeftovers += int(TempFiles(strDir).size());
            ASSERT_TRUE(fresh.WriteProfileString("Option", "Column", "3"));
            EXPECT_TRUE(TempFiles(strDir).isEmpty());
            EXPECT_EQ(fresh.GetProfileString(s.strSection, s.strKey, "\x01"), strRead);
        }
        // Kills fell before the file was replaced, after it, and between making the temporary
        // file and renaming it.
        EXPECT_GT(tally.nOld, 0);
        EXPECT_GT(tally.nNew, 0);
        EXPECT_GT(tally.nLeftovers, 0);
        std::printf("[  kills   ] %s: %d kills, old file %d, new file %d, leftovers removed %d\n",
                    s.pszName, tally.nKills, tally.nOld, tally.nNew, tally.nLeftovers);
        total.nKills += tally.nKills;
        total.nOld += tally.nOld;
        total.nNew += tally.nNew;
        total.nLeftovers += tally.nLeftovers;
    }
    RecordProperty("kills", total.nKills);
    RecordProperty("leftovers_removed", total.nLeftovers);
    std::printf("[  kills   ] in all: %d kills survived (old %d, new %d), %d leftovers removed\n",
                total.nKills, total.nOld, total.nNew, total.nLeftovers);
}

} // namespace

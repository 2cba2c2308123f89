#include "settings/ProfileFileCheck.h"
#include "TempProfile.h"
#include "WindowsProfile.h"

#include "ProfileTestUtil.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using EResult = CProfileFileCheck::EResult;

namespace {

// An ordinary user's id for the checks that root would pass: nobody.
constexpr uid_t kOtherUid = 65534;

std::string Name(EResult e) {
    return std::to_string(int(e));
}

} // namespace

TEST(ProfileFileCheck, TellsAProfilesTextFromOtherBytes) {
    // The signature and the start of the header chunk, NULs included.
    static const char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0";
    QByteArray png(kPng, sizeof(kPng) - 1);
    QByteArray elf("\x7f"
                   "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0",
                   24);
    const struct {
        const char* pszWhat;
        QByteArray bytes;
        EResult eResult;
    } cases[] = {
        {"empty", "", EResult::Ok},
        {"blank lines", "\r\n\r\n", EResult::Ok},
        {"one section", "[Option]\r\nColumn=3\r\n", EResult::Ok},
        {"the Windows program's", JoinLines(WindowsProfileLines()), EResult::Ok},
        {"UTF-8 with its mark",
         "\xef\xbb\xbf[Default]\n\xe6\xb0\x8f\xe5\x90\x8d"
         "1=a\n",
         EResult::Ok},
        {"UTF-16 with its mark", QByteArray("\xff\xfe[\0O\0]\0\r\0\n\0", 12), EResult::Utf16},
        {"UTF-16 big-endian", QByteArray("\xfe\xff\0[\0O\0]", 8), EResult::Utf16},
        {"UTF-16 without a mark",
         QByteArray("[\0O\0p\0t\0]\0\r\0\n\0a\0=\0"
                    "1\0",
                    20),
         EResult::Utf16},
        {"a picture", png.repeated(8), EResult::Binary},
        {"a program", elf.repeated(8), EResult::Binary},
        {"text without sections", "Dear Sir,\nthank you.\n", EResult::NotProfile},
        {"marked, not UTF-8", "\xef\xbb\xbf[A]\nk=\x83\x65\n", EResult::BadUtf8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Name(CProfileFileCheck::CheckText(c.bytes)), Name(c.eResult)) << c.pszWhat;
}

TEST(ProfileFileCheck, TellsWhatKindOfFileAPathHolds) {
    CTempProfile profile;
    const QString strDir = profile.Dir();
    ASSERT_TRUE(WriteFileBytes(strDir + "/ok.ini", "[Option]\r\nColumn=3\r\n"));
    ASSERT_TRUE(WriteFileBytes(strDir + "/ro.ini", "[Option]\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(strDir + "/ro.ini").constData(), 0444), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(strDir + "/fifo").constData(), 0600), 0);
    ASSERT_TRUE(QDir(strDir).mkdir("folder"));
    ASSERT_TRUE(QFile::link(strDir + "/ok.ini", strDir + "/link.ini"));
    ASSERT_TRUE(QFile::link(strDir + "/gone.ini", strDir + "/dangling.ini"));
    const struct {
        const char* pszName;
        EResult eResult;
    } cases[] = {
        {"ok.ini", EResult::Ok},
        {"link.ini", EResult::Ok},
        // No write bits: read-only, for root too.
        {"ro.ini", EResult::ReadOnly},
        {"gone.ini", EResult::Missing},
        {"dangling.ini", EResult::Missing},
        {"ok.ini/x", EResult::Missing},
        {"folder", EResult::Directory},
        // Refused from its kind alone: the check does not wait for a writer.
        {"fifo", EResult::NotRegularFile},
    };
    for (const auto& c : cases) {
        const QByteArray path = QFile::encodeName(strDir + "/" + c.pszName);
        EXPECT_EQ(Name(CProfileFileCheck::Check(path).eResult), Name(c.eResult)) << c.pszName;
    }
    EXPECT_EQ(Name(CProfileFileCheck::Check("/dev/null").eResult), Name(EResult::NotRegularFile));
}

// Permissions as an ordinary user sees them (root passes every access check but the write
// bits): another user's file it may read but not write is refused, one it may not read too, and
// its own file in a folder it cannot write opens read-only. Run as root, the checks run in a
// child that has become nobody.
TEST(ProfileFileCheck, AnotherUsersFileIsRefusedAndAFolderWithoutWriteIsReadOnly) {
    CTempProfile profile;
    const QString strDir = profile.Dir();
    const QByteArray dir = QFile::encodeName(strDir);
    const QByteArray theirs = QFile::encodeName(strDir + "/theirs.ini");
    const QByteArray secret = QFile::encodeName(strDir + "/secret.ini");
    const QByteArray mine = QFile::encodeName(strDir + "/mine.ini");
    for (const QByteArray& path : {theirs, secret, mine})
        ASSERT_TRUE(WriteFileBytes(QFile::decodeName(path), "[Option]\r\n"));
    ASSERT_EQ(::chmod(theirs.constData(), 0644), 0);
    ASSERT_EQ(::chmod(secret.constData(), 0600), 0);
    ASSERT_EQ(::chmod(mine.constData(), 0644), 0);
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(dir.constData(), 0555), 0);
        EXPECT_EQ(Name(CProfileFileCheck::Check(mine).eResult), Name(EResult::ReadOnly));
        ASSERT_EQ(::chmod(dir.constData(), 0700), 0);
        return;
    }
    ASSERT_EQ(::chmod(dir.constData(), 0755), 0);
    ASSERT_EQ(::chown(mine.constData(), kOtherUid, gid_t(-1)), 0);
    const std::string strResult = RunInChild([&]() -> std::string {
        if (::setgid(kOtherUid) != 0 || ::setuid(kOtherUid) != 0)
            return "setuid failed";
        return Name(CProfileFileCheck::Check(theirs).eResult) + "," +
               Name(CProfileFileCheck::Check(secret).eResult) + "," +
               Name(CProfileFileCheck::Check(mine).eResult);
    });
    EXPECT_EQ(strResult, Name(EResult::OtherUsersFile) + "," + Name(EResult::Unreadable) + "," +
                             Name(EResult::ReadOnly));
}

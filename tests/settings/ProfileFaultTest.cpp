// Faults of the file system under the store: a read-only profile, a read-only directory, a full
// disk, a directory where the profile should be, a symbolic link to nowhere. Every write fails
// with the reason, the failure handler (the program's message) hears of it once per run of
// failures, reads go on, and nothing that was there is lost or left behind.
#include "TempProfile.h"
#include "settings/Cp932.h"
#include "settings/ProfileStore.h"

#include "FaultUtil.h"
#include "ProfileTestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

enum class EFault { ReadOnlyFile, ReadOnlyDirectory, FullDisk, Directory, DanglingLink };

QByteArray Path8(const QString& str) {
    return QFile::encodeName(str);
}

int TempFileCount(const QString& strDir) {
    return int(
        QDir(strDir).entryList({".*.ini.zarvok-writing-*"}, QDir::Files | QDir::Hidden).size());
}

// What the child found wrong, or "" (and how the disk was made full) when all was well.
std::string CheckFault(EFault fault, const QString& strDir, const QByteArray& original) {
    const QString strPath = strDir + "/zarvok.ini";
    QString strReason;
    QString strHow;
    switch (fault) {
    case EFault::ReadOnlyFile:
        strReason = "read-only";
        break;
    case EFault::ReadOnlyDirectory:
        strReason = QString::fromLocal8Bit(strerror(EACCES));
        break;
    case EFault::Directory:
        strReason = "not a regular file";
        break;
    case EFault::DanglingLink:
        strReason = "symbolic link to a file that does not exist";
        break;
    case EFault::FullDisk: {
        EFullDisk how = MountSmallDisk(strDir);
        if (how == EFullDisk::None)
            how = EFullDisk::FileSizeLimit;
        if (!WriteFileBytes(strPath, original))
            return "cannot write the profile";
        if (how == EFullDisk::Tmpfs && !FillDisk(strDir))
            return "cannot fill the disk";
        if (how == EFullDisk::FileSizeLimit && !LimitFileSize(0))
            return "cannot limit file sizes";
        strReason = FullDiskReason(how);
        strHow = how == EFullDisk::Tmpfs ? "tmpfs" : "file size limit";
        break;
    }
    }
    // Root is bound by a full disk as anyone is (and in a user namespace has no other uid).
    if (fault != EFault::FullDisk && !DropRoot())
        return "cannot give up root";

    CProfileStore store(strPath);
    QStringList reasons;
    store.SetWriteFailureHandler([&](const QString& strWhy) { reasons << strWhy; });
    const QString strBefore = store.GetProfileString("Default", u"氏名1"_s, "dflt");
    // Long enough that the new file needs more room than the old one.
    const QString strLong = u"鈴木 一郎 "_s.repeated(40);
    for (const QString& strValue : {strLong, u"佐藤"_s, strLong + "2"}) {
        if (store.WriteProfileString("Default", u"氏名1"_s, strValue))
            return "a write went through";
    }
    if (reasons.size() != 1)
        return "the handler was called " + std::to_string(reasons.size()) + " times";
    if (store.GetLastError() != reasons[0])
        return "GetLastError differs from what the handler heard";
    if (!reasons[0].contains(strPath) || !reasons[0].contains(strReason))
        return "unclear reason (wanted '" + strReason.toStdString() +
               "'): " + reasons[0].toStdString();
    if (store.GetProfileString("Default", u"氏名1"_s, "dflt") != strBefore)
        return "reads changed";
    if (TempFileCount(strDir) != 0)
        return "a temporary file was left";

    if (fault == EFault::FullDisk) {
        if (ReadFileBytes(strPath) != original)
            return "the profile changed";
        // Room again: the next write goes through, and the next failure is a new run.
        if (QFileInfo::exists(strDir + "/filler") && !QFile::remove(strDir + "/filler"))
            return "cannot free the disk";
        if (strHow != "tmpfs" && !LimitFileSize(-1))
            return "cannot lift the limit";
        if (!store.WriteProfileString("Default", u"氏名1"_s, strLong))
            return "no write after the disk had room: " + store.GetLastError().toStdString();
        if (strHow == "tmpfs" ? !FillDisk(strDir) : !LimitFileSize(0))
            return "cannot make the disk full again";
        if (store.WriteProfileString("Default", u"氏名1"_s, strLong + "3") || reasons.size() != 2)
            return "a second run of failures was not reported";
        if (CProfileStore(strPath).GetProfileString("Default", u"氏名1"_s, "") !=
            Cp932::Truncate(strLong, 259))
            return "the write that went through is not there";
    }
    return "ok " + strHow.toStdString();
}

TEST(SettingsProfileFault, EveryFaultIsReportedAndLosesNothing) {
    const QByteArray original = "[Option]\r\nCurTitle=Default\r\n[Default]\r\n" +
                                Cp932::Encode(u"氏名1=山田 太郎\r\n住所1=東京都\r\n"_s);
    const struct {
        const char* pszName;
        EFault fault;
    } cases[] = {
        {"read-only profile", EFault::ReadOnlyFile},
        {"read-only directory", EFault::ReadOnlyDirectory},
        {"full disk", EFault::FullDisk},
        {"profile that is a directory", EFault::Directory},
        {"dangling symbolic link", EFault::DanglingLink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTempProfile profile;
        const QString strDir = profile.Dir() + "/cfg";
        const QString strPath = strDir + "/zarvok.ini";
        ASSERT_TRUE(QDir().mkpath(strDir));
        // The user nobody must reach the directory.
        ASSERT_EQ(::chmod(Path8(profile.Dir()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(Path8(strDir).constData(), 0777), 0);
        switch (c.fault) {
        case EFault::ReadOnlyFile:
            ASSERT_TRUE(WriteFileBytes(strPath, original));
            ASSERT_EQ(::chmod(Path8(strPath).constData(), 0444), 0);
            break;
        case EFault::ReadOnlyDirectory:
            ASSERT_TRUE(WriteFileBytes(strPath, original));
            ASSERT_EQ(::chmod(Path8(strPath).constData(), 0666), 0);
            ASSERT_EQ(::chmod(Path8(strDir).constData(), 0555), 0);
            break;
        case EFault::Directory:
            ASSERT_TRUE(QDir().mkpath(strPath));
            ASSERT_TRUE(WriteFileBytes(strPath + "/inside.txt", original));
            break;
        case EFault::DanglingLink:
            ASSERT_EQ(::symlink("gone/zarvok.ini", Path8(strPath).constData()), 0);
            break;
        case EFault::FullDisk:
            break;
        }
        const std::string strResult =
            RunInChild([&] { return CheckFault(c.fault, strDir, original); });
        ::chmod(Path8(strDir).constData(), 0777);
        EXPECT_EQ(strResult.substr(0, 2), "ok") << strResult;
        std::printf("[  fault   ] %s: %s\n", c.pszName, strResult.c_str());

        // Nothing lost: the file as it was, the directory with what it held, the link as it
        // pointed; and nothing made where the link points.
        switch (c.fault) {
        case EFault::ReadOnlyFile:
        case EFault::ReadOnlyDirectory:
            EXPECT_EQ(ReadFileBytes(strPath), original);
            break;
        case EFault::Directory:
            EXPECT_TRUE(QFileInfo(strPath).isDir());
            EXPECT_EQ(ReadFileBytes(strPath + "/inside.txt"), original);
            break;
        case EFault::DanglingLink:
            EXPECT_TRUE(QFileInfo(strPath).isSymLink());
            EXPECT_FALSE(QFileInfo::exists(strDir + "/gone"));
            break;
        case EFault::FullDisk:
            if (strResult == "ok tmpfs") {
                EXPECT_FALSE(FileExists(strPath)) << "the small disk went with the child";
            } else {
                EXPECT_EQ(CProfileStore(strPath).GetProfileString("Default", u"住所1"_s, ""),
                          u"東京都"_s);
            }
            break;
        }
        EXPECT_EQ(TempFileCount(strDir), 0);

        // The fault cleared, a write goes through and keeps the rest.
        if (c.fault == EFault::ReadOnlyFile || c.fault == EFault::ReadOnlyDirectory) {
            ASSERT_EQ(::chmod(Path8(strPath).constData(), 0644), 0);
            CProfileStore store(strPath);
            EXPECT_TRUE(store.WriteProfileString("Default", u"氏名1"_s, u"佐藤"_s))
                << store.GetLastError().toStdString();
            EXPECT_EQ(store.GetProfileString("Default", u"住所1"_s, ""), u"東京都"_s);
        }
    }
}

} // namespace

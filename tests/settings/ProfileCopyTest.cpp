/*
 * Checks copying a profile to another file, starting an empty one, and importing a single title
 * from another profile. CTempProfile supplies the profile at work: it is the source of the copies
 * and, through GetAppProfile, the target of the imports. Pictures travel with both operations,
 * from the folder named after the source file to the one named after the target file. The tests
 * also compare the bytes of the file that is only read, or whose write is refused, with what it
 * held before.
 */
#include "settings/ProfileCopy.h"
#include "TempProfile.h"
#include "WindowsProfile.h"
#include "settings/PictureFolder.h"
#include "settings/ProfileStore.h"
#include "settings/TitleImport.h"

#include "ProfileTestUtil.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using EResult = CProfileCopy::EResult;

namespace {

QByteArray Path(const QString& str) {
    return QFile::encodeName(str);
}

// Every file of a folder with its bytes, to see that nothing in it changed.
QMap<QString, QByteArray> FolderContents(const QString& strDir) {
    // Keyed by name, so comparing two snapshots with == covers both the set of files and their
    // bytes.
    QMap<QString, QByteArray> out;
    for (const QString& strName : QDir(strDir).entryList(QDir::Files | QDir::Hidden))
        out.insert(strName, ReadFileBytes(strDir + "/" + strName));
    return out;
}

// The length is given by hand: 8 bytes of PNG signature and 18 of text. A changed text needs a
// changed number, or the array is cut short or takes in the terminating NUL.
const QByteArray kPng("\x89PNG\r\n\x1a\nfake picture bytes", 26);

} // namespace

TEST(ProfileCopy, WritesTheBytesAndThePicturesAndLeavesTheOldProfileAsItWas) {
    CTempProfile profile;
    const QByteArray bytes = JoinLines(WindowsProfileLines());
    profile.WriteBytes(bytes);
    const CPictureFolder oldFolder(Path(profile.Path()));
    QString strName;
    ASSERT_EQ(oldFolder.Add(kPng, "png", &strName), CPictureFolder::EResult::Ok);
    const QString strOldFolder = QFile::decodeName(oldFolder.GetPath());
    // Taken after Add and before Copy, so any difference later on is the copy's doing.
    const QMap<QString, QByteArray> before = FolderContents(strOldFolder);
    const QString strTarget = profile.Dir() + "/sub/client.ini";
    // The target's folder has to exist already: Copy does not make it and answers
    // FolderNotWritable, as the next test shows.
    ASSERT_TRUE(QDir().mkpath(profile.Dir() + "/sub"));

    const CProfileCopy::CResult result = CProfileCopy::Copy(Path(profile.Path()), Path(strTarget));
    ASSERT_EQ(int(result.eResult), int(EResult::Ok)) << result.nErrno;
    EXPECT_EQ(result.nPicturesMissed, 0);
    EXPECT_EQ(ReadFileBytes(strTarget), bytes);
    EXPECT_EQ(FileMode(strTarget), 0600);
    QByteArray copied;
    // Pictures are named by their content, so strName holds in the new folder too. That is why the
    // profile's text can be copied byte for byte with no reference adjusted.
    EXPECT_EQ(CPictureFolder(Path(strTarget)).Read(strName, &copied), CPictureFolder::EResult::Ok);
    EXPECT_EQ(copied, kPng);
    EXPECT_EQ(profile.ReadBytes(), bytes);
    EXPECT_EQ(FolderContents(strOldFolder), before);
    // Nothing but the copy was made beside it.
    EXPECT_EQ(QDir(profile.Dir() + "/sub").entryList(QDir::Files | QDir::Hidden),
              QStringList{"client.ini"});
}

TEST(ProfileCopy, RefusesTheFileItCopiesAndTargetsThatCannotBeWritten) {
    CTempProfile profile;
    profile.WriteBytes("[Option]\r\nColumn=3\r\n");
    const QString strDir = profile.Dir();
    ASSERT_TRUE(QFile::link(profile.Path(), strDir + "/link.ini"));
    ASSERT_TRUE(QDir(strDir).mkdir("folder.ini"));
    // The first three rows reach the profile by its own path, through ".." and through a symbolic
    // link. All must count as the same file, so comparing the path strings would not be enough.
    const struct {
        QString strTarget;
        EResult eResult;
    } cases[] = {
        {profile.Path(), EResult::SameFile},
        {strDir + "/../" + QDir(strDir).dirName() + "/zarvok.ini", EResult::SameFile},
        {strDir + "/link.ini", EResult::SameFile},
        {strDir + "/folder.ini", EResult::NotAFile},
        {strDir + "/no/such/folder.ini", EResult::FolderNotWritable},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(int(CProfileCopy::Copy(Path(profile.Path()), Path(c.strTarget)).eResult),
                  int(c.eResult))
            << c.strTarget.toStdString();
        // The arguments are the other way round from Copy: the target comes first and the current
        // profile second.
        EXPECT_EQ(int(CProfileCopy::CreateEmpty(Path(c.strTarget), Path(profile.Path())).eResult),
                  int(c.eResult))
            << c.strTarget.toStdString();
    }
    // Had CreateEmpty missed one of the routes to the same file, the profile would be empty by
    // now.
    EXPECT_EQ(profile.ReadBytes(), "[Option]\r\nColumn=3\r\n");
}

// A folder the user cannot write, as an ordinary user (nobody, when the test runs as root).
TEST(ProfileCopy, RefusesAFolderWithoutWritePermission) {
    CTempProfile profile;
    profile.WriteBytes("[Option]\r\n");
    const QString strDir = profile.Dir();
    ASSERT_TRUE(QDir(strDir).mkdir("locked"));
    const QByteArray locked = Path(strDir + "/locked");
    // The directory and the profile are opened to everyone, so that the unprivileged child can
    // reach and read the source. Only the locked folder is then left to refuse the copy.
    ASSERT_EQ(::chmod(Path(strDir).constData(), 0755), 0);
    ASSERT_EQ(::chmod(profile.Path().toLocal8Bit().constData(), 0644), 0);
    ASSERT_EQ(::chmod(locked.constData(), 0555), 0);
    const QByteArray from = Path(profile.Path());
    const QByteArray to = locked + "/copy.ini";
    // Giving up root cannot be undone, so it happens in a child process, and the result comes back
    // as text.
    const std::string strResult = RunInChild([&]() -> std::string {
        // Root ignores permission bits, so the rights must go first. The group is changed before
        // the user, because after setuid the process may no longer change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return "setuid failed";
        return std::to_string(int(CProfileCopy::Copy(from, to).eResult));
    });
    EXPECT_EQ(strResult, std::to_string(int(EResult::FolderNotWritable)));
    EXPECT_FALSE(FileExists(QFile::decodeName(to)));
    ::chmod(locked.constData(), 0755);
}

TEST(ProfileCopy, CreateEmptyReplacesInOneStep) {
    CTempProfile profile;
    const QString strTarget = profile.Dir() + "/new.ini";
    ASSERT_TRUE(WriteFileBytes(strTarget, "[Old]\r\nk=v\r\n"));
    ASSERT_EQ(int(CProfileCopy::CreateEmpty(Path(strTarget), Path(profile.Path())).eResult),
              int(EResult::Ok));
    // Existence is checked apart from the bytes, because an empty file is the expected result.
    EXPECT_TRUE(FileExists(strTarget));
    EXPECT_EQ(ReadFileBytes(strTarget), QByteArray());
}

TEST(TitleImport, CopiesATitleWithItsPicturesAndPutsItOnTheList) {
    CTempProfile profile;
    const QString strSource = profile.Dir() + "/other.ini";
    const CPictureFolder sourceFolder(Path(strSource));
    QString strPicture;
    ASSERT_EQ(sourceFolder.Add(kPng, "png", &strPicture), CPictureFolder::EResult::Ok);
    bool bOk = false;
    // The list names Client and Gone, but only Client has a section. The blanks around Gap and 25
    // test the trimming. bOk tells whether CP932 could hold the whole text.
    const QByteArray source =
        Cp932::Encode(QString("[CurSetting]\r\nTitles=Client|Gone|\r\n[Client]\r\n"
                              "氏名1=鈴木 花子\r\n氏名1xpos=120\r\n Gap = 25 \r\nPicture1=%1\r\n")
                          .arg(strPicture),
                      &bOk);
    ASSERT_TRUE(bOk);
    ASSERT_TRUE(WriteFileBytes(strSource, source));
    // The title here has keys the other one lacks: they go back to their defaults.
    profile.Set("Client", "氏名2", "old");
    profile.Set("Client", "GapLR", "99");
    profile.Set("Client", "Width", "400");

    const CTitleImport import(Path(strSource));
    EXPECT_EQ(import.Titles(), QStringList{"Client"}) << "Gone has no section, Default none";
    CProfileStore& target = GetAppProfile();
    // Title names are compared without regard to case: "client" finds the section Client set
    // above.
    EXPECT_TRUE(CTitleImport::HasTitle(target, "client"));
    EXPECT_FALSE(CTitleImport::HasTitle(target, "Other"));
    // Starts at -1, so that the 0 checked below can only come from Import.
    int nMissed = -1;
    ASSERT_TRUE(import.Import(target, "Client", &nMissed));
    EXPECT_EQ(nMissed, 0);
    EXPECT_EQ(target.GetProfileString("Client", "氏名1", "?"), "鈴木 花子");
    EXPECT_EQ(target.GetProfileString("Client", "氏名1xpos", "?"), "120");
    EXPECT_EQ(target.GetProfileString("Client", "Gap", "?"), "25");
    // A missing key would give "?", so the empty answer shows that the old name was overwritten
    // with an empty value and the key is still there.
    EXPECT_EQ(target.GetProfileString("Client", "氏名2", "?"), "");
    // The source has no GapLR, yet the result is neither the old 99 nor empty: it takes the 25 of
    // the source's Gap.
    EXPECT_EQ(target.GetProfileString("Client", "GapLR", "?"), "25");
    EXPECT_EQ(target.GetProfileString("Client", "Width", "?"), "0");
    EXPECT_EQ(target.GetProfileString("CurSetting", "Titles", "?"), "Client|");
    QByteArray copied;
    // The picture is now read from the folder beside the target profile, not from the source's.
    EXPECT_EQ(CPictureFolder(target.GetFilePath()).Read(strPicture, &copied),
              CPictureFolder::EResult::Ok);
    EXPECT_EQ(ReadFileBytes(strSource), source) << "the other profile is only read";
}

TEST(TitleImport, AReadOnlyProfileTakesNothing) {
    CTempProfile profile;
    profile.WriteBytes("[Option]\r\n");
    const QString strSource = profile.Dir() + "/other.ini";
    ASSERT_TRUE(WriteFileBytes(strSource, "[Default]\r\n氏名1=x\r\n"));
    // Read-only is a switch on the application's store and not a file permission, so the file
    // itself could still be written.
    GetAppProfile().SetReadOnly(true);
    const CTitleImport import(Path(strSource));
    int nMissed = 0;
    EXPECT_FALSE(import.Import(GetAppProfile(), "Default", &nMissed));
    EXPECT_EQ(GetAppProfile().GetLastFailure().eKind, CWriteFailure::ReadOnly);
    EXPECT_EQ(profile.ReadBytes(), "[Option]\r\n");
    // The store belongs to the whole application, so the switch is put back for whatever uses it
    // next.
    GetAppProfile().SetReadOnly(false);
}

TEST(TitleImport, KeysOfASectionInFileOrderEachOnce) {
    const QByteArray bytes = "; c\r\n[A]\r\nx=1\r\n[b]\r\n y = 2\r\n;z=3\r\nY=4\r\nnoequals\r\n"
                             "[B]\r\nw=5\r\n";
    // Both [b] and [B] count as B. From the first comes y; ";z=3" is a comment, "Y=4" repeats y in
    // another case, and "noequals" is no key. The second adds w.
    EXPECT_EQ(CTitleImport::KeysOf(bytes, "B"), (QStringList{"y", "w"}));
    EXPECT_EQ(CTitleImport::KeysOf(bytes, "A"), QStringList{"x"});
    EXPECT_TRUE(CTitleImport::KeysOf(bytes, "C").isEmpty());
    // The UTF-8 mark before the bracket does not hide the header, and lines may end in a bare LF.
    EXPECT_EQ(CTitleImport::KeysOf("\xef\xbb\xbf[T]\nk=\xe3\x81\x82\n", "T"), QStringList{"k"});
}

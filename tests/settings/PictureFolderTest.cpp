// The profile's picture folder: beside the profile and named after it, owner-only, files named
// by their content, and nothing read through a link or from outside it.
#include "settings/PictureFolder.h"
#include "TempProfile.h"
#include "settings/DesignReader.h"
#include "settings/ProfileStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Add takes these bytes as "png" in one test and as "svg" in another, so the suffix is the
// caller's word and is not checked against the content.
const QByteArray kBytes = QByteArrayLiteral("\x89PNG not really, but bytes all the same");

// Uses lstat, so a link reports its own mode and not its target's. A missing path gives 0, which
// fails the comparisons with 0700 and 0600 below. The mask keeps the setuid, setgid and sticky
// bits, so an equal mode also shows that none of them is set.
mode_t ModeOf(const QString& strPath) {
    struct stat st;
    if (::lstat(QFile::encodeName(strPath).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

} // namespace

TEST(PictureFolder, LiesBesideTheProfileNamedAfterIt) {
    EXPECT_EQ(CPictureFolder("/home/a/.config/zarvok.ini").GetPath(),
              "/home/a/.config/zarvok-pictures");
    EXPECT_EQ(CPictureFolder("/tmp/x/cards.ini").GetPath(), "/tmp/x/cards-pictures");
    // Only the last suffix is dropped, so "shop.v2.ini" keeps "shop.v2", and a profile without a
    // directory gets "./" in front.
    EXPECT_EQ(CPictureFolder("shop.v2.ini").GetPath(), "./shop.v2-pictures");
}

TEST(PictureFolder, OnlyContentNamesAreItsNames) {
    // 64 lower-case letters have the shape of a content name. The rows then break one rule at a
    // time: the suffix, the case, the length (63), or a path in front.
    const QString strHash(64, QLatin1Char('a'));
    const struct {
        QString strName;
        bool bName;
    } cases[] = {
        {strHash + ".png", true},
        {strHash + ".jpg", true},
        {strHash + ".svg", true},
        {strHash + ".gif", false},
        {strHash.toUpper() + ".png", false},
        {strHash.left(63) + ".png", false},
        {"../" + strHash + ".png", false},
        {"/etc/" + strHash + ".png", false},
        {"logo.png", false},
        {"", false},
    };
    // The test creates nothing under /tmp/p: PathOf works from the profile path and the name
    // alone.
    const CPictureFolder folder("/tmp/p/zarvok.ini");
    for (const auto& c : cases) {
        EXPECT_EQ(CPictureFolder::IsPictureName(c.strName), c.bName) << qPrintable(c.strName);
        // An empty path goes with each refused name, so a name such as "../" plus a good hash
        // never becomes a path that a caller could open.
        EXPECT_EQ(folder.PathOf(c.strName).isEmpty(), !c.bName) << qPrintable(c.strName);
    }
    EXPECT_EQ(folder.PathOf(strHash + ".svg"), "/tmp/p/zarvok-pictures/" + strHash + ".svg");
}

TEST(PictureFolder, AddCopiesOwnerOnlyUnderTheContentsName) {
    QTemporaryDir dir;
    // The constructor takes the path as bytes in the file system's encoding. No cards.ini is
    // written here, and Add still works and makes the folder itself.
    const CPictureFolder folder(QFile::encodeName(dir.filePath("cards.ini")));
    QString strName;
    ASSERT_EQ(folder.Add(kBytes, "png", &strName), CPictureFolder::EResult::Ok);
    EXPECT_EQ(strName, CPictureFolder::NameFor(kBytes, "png"));
    EXPECT_TRUE(CPictureFolder::IsPictureName(strName));
    const QString strFolder = dir.filePath("cards-pictures");
    EXPECT_EQ(ModeOf(strFolder), 0700u);
    EXPECT_EQ(ModeOf(strFolder + "/" + strName), 0600u);
    // Hidden files are counted too, because a temporary file with a leading dot would otherwise go
    // unnoticed.
    EXPECT_EQ(QDir(strFolder).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "nothing left aside";
    QByteArray bytes;
    ASSERT_EQ(folder.Read(strName, &bytes), CPictureFolder::EResult::Ok);
    EXPECT_EQ(bytes, kBytes);
    // The same picture again keeps one file.
    QString strAgain;
    // The name follows from the bytes and the suffix, so the second Add arrives at the name that
    // is already there and answers Ok, not an error.
    ASSERT_EQ(folder.Add(kBytes, "png", &strAgain), CPictureFolder::EResult::Ok);
    EXPECT_EQ(strAgain, strName);
    EXPECT_EQ(QDir(strFolder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(PictureFolder, AnOpenFolderIsClosedToOthersOnAdd) {
    QTemporaryDir dir;
    const QString strFolder = dir.filePath("zarvok-pictures");
    ASSERT_TRUE(QDir().mkdir(strFolder));
    // The mode mkdir gives depends on the umask, so 0755 is set explicitly to be sure that Add has
    // something to tighten.
    ASSERT_EQ(::chmod(QFile::encodeName(strFolder).constData(), 0755), 0);
    QString strName;
    ASSERT_EQ(
        CPictureFolder(QFile::encodeName(dir.filePath("zarvok.ini"))).Add(kBytes, "svg", &strName),
        CPictureFolder::EResult::Ok);
    EXPECT_EQ(ModeOf(strFolder), 0700u);
}

TEST(PictureFolder, ReadRefusesWhatIsNotItsOwnFile) {
    QTemporaryDir dir;
    // A second temporary directory, so that the link's target really lies outside the profile's
    // own directory.
    QTemporaryDir outside;
    const CPictureFolder folder(QFile::encodeName(dir.filePath("zarvok.ini")));
    QString strName;
    ASSERT_EQ(folder.Add(kBytes, "png", &strName), CPictureFolder::EResult::Ok);
    const QString strFolder = dir.filePath("zarvok-pictures");
    QByteArray bytes;

    // Gone from the folder.
    const QString strOther = CPictureFolder::NameFor("other", "png");
    // A well-formed name without a file is Missing; NotAFile is kept for links and for names the
    // folder does not accept.
    EXPECT_EQ(folder.Read(strOther, &bytes), CPictureFolder::EResult::Missing);
    // A link to a file outside, under a picture's own name, is not followed.
    const QString strTarget = outside.filePath("secret.png");
    {
        QFile file(strTarget);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("other");
    }
    // The target holds "other", the very bytes strOther is named after. A comparison of content
    // with name would pass, so only the link itself can cause the refusal.
    ASSERT_TRUE(QFile::link(strTarget, strFolder + "/" + strOther));
    EXPECT_EQ(folder.Read(strOther, &bytes), CPictureFolder::EResult::NotAFile);
    EXPECT_TRUE(bytes.isEmpty());
    // Cut short since it was copied in.
    {
        QFile file(strFolder + "/" + strName);
        // Without its last three bytes the file no longer matches the name it is stored under,
        // which Read reports as Changed.
        ASSERT_TRUE(file.resize(kBytes.size() - 3));
    }
    EXPECT_EQ(folder.Read(strName, &bytes), CPictureFolder::EResult::Changed);
    // A path instead of a name.
    EXPECT_EQ(folder.Read(strTarget, &bytes), CPictureFolder::EResult::NotAFile);
    // The whole folder a link elsewhere.
    QTemporaryDir linked;
    const CPictureFolder folderLinked(QFile::encodeName(linked.filePath("zarvok.ini")));
    ASSERT_TRUE(QFile::link(strFolder, linked.filePath("zarvok-pictures")));
    // Behind this link strName is the file cut short above. Getting NotAFile and not Changed shows
    // that the folder is checked before the content.
    EXPECT_EQ(folderLinked.Read(strName, &bytes), CPictureFolder::EResult::NotAFile);
    QString strAdded;
    // Add must refuse as well, or it would write into whatever folder the link points to.
    EXPECT_EQ(folderLinked.Add("x", "png", &strAdded), CPictureFolder::EResult::NotAFile);
}

TEST(PictureFolder, TheByteLimitHoldsBothWays) {
    QTemporaryDir dir;
    const CPictureFolder folder(QFile::encodeName(dir.filePath("zarvok.ini")));
    const QByteArray big(qsizetype(kMaxPictureBytes + 1), 'x');
    QString strName;
    // One byte over the limit is enough. QDir::mkdir returns false for a folder that exists, so
    // the next assertion also shows that the refused Add did not create it.
    EXPECT_EQ(folder.Add(big, "png", &strName), CPictureFolder::EResult::TooLarge);
    // One put there by hand is not read whole.
    ASSERT_TRUE(QDir().mkdir(dir.filePath("zarvok-pictures")));
    // The file gets the correct content name, which leaves its size as the only reason to refuse
    // it.
    const QString strBig = CPictureFolder::NameFor(big, "png");
    QFile file(dir.filePath("zarvok-pictures/" + strBig));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(big), big.size());
    // Closing flushes the buffered bytes, so Read meets the full size on disk.
    file.close();
    QByteArray bytes;
    EXPECT_EQ(folder.Read(strBig, &bytes), CPictureFolder::EResult::TooLarge);
}

TEST(DesignReader, PicturesReadFromTheirKeysIntoTheFolder) {
    CTempProfile profile;
    const QString strName = CPictureFolder::NameFor("logo", "svg");
    profile.Set("Default", "Picture1", strName);
    profile.Set("Default", "Picture1xpos", "20");
    profile.Set("Default", "Picture1ypos", "30");
    profile.Set("Default", "Picture1Width", "100");
    profile.Set("Default", "Picture1Height", "50");
    profile.Set("Default", "Picture3", "../../etc/passwd");
    profile.Set("Default", "Picture3Over", "1");
    profile.Set("Default", "Picture2xpos", "7");

    const CCardDesign design = ReadAppDesign();
    // Pictures are packed without gaps: Picture2 has only a position and is skipped, so index 1
    // below is Picture3. The assertion stops the test before it indexes a shorter list.
    ASSERT_EQ(design.title.pictures.size(), 2u) << "Picture2 has no file";
    const CPictureDesign& logo = design.title.pictures[0];
    EXPECT_EQ(logo.strSource, strName);
    // No picture was added to the folder, so strPath is composed from the name and does not show
    // that the file exists.
    EXPECT_EQ(logo.strPath, QFileInfo(profile.Path()).path() + "/zarvok-pictures/" + strName);
    EXPECT_EQ(logo.nX, 20);
    EXPECT_EQ(logo.nY, 30);
    EXPECT_EQ(logo.nWidth, 100);
    EXPECT_EQ(logo.nHeight, 50);
    EXPECT_FALSE(logo.bOver);
    const CPictureDesign& stray = design.title.pictures[1];
    // The text from the profile is kept as it was, while the empty path keeps it from being
    // opened.
    EXPECT_EQ(stray.strSource, "../../etc/passwd");
    EXPECT_TRUE(stray.strPath.isEmpty()) << "a name the folder never gives opens nothing";
    EXPECT_TRUE(stray.bOver);
    EXPECT_EQ(design.title2, design.title);
}

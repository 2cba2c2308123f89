/*
 * Checks, down to the byte, what writing a setting does to a profile file. Most tests put a known
 * file in place through a CTempProfile, write with the application's profile or a CProfileStore,
 * then compare the raw bytes and read the value back. Tables of cases cover placement, quoting and
 * refusal; the later tests cover file modes, symbolic links, the telling of own changes from
 * foreign ones, and the switch from CP932 to UTF-8. The raw comparison guards the lines that were
 * not edited, and the reading back guards the value itself.
 */
#include "TempProfile.h"
#include "settings/Cp932.h"
#include "settings/ProfileStore.h"

#include "ProfileTestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString U(const char16_t* psz) {
    return QString::fromUtf16(psz);
}
// The outcome of the encoding is not checked here, so text passed in has to exist in CP932.
QByteArray Sjis(const char16_t* psz) {
    return Cp932::Encode(U(psz));
}

// Adds no separators. The elements carry their own endings, so mixed endings and a missing final
// newline survive.
QByteArray Join(const QList<QByteArray>& lines) {
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line;
    return out;
}

// A profile as a copy from Windows and its framework leave it, with lines no reader understands.
QList<QByteArray> PreservationLines() {
    // The numbers are the indexes that CEdit::nLine refers to, so a line added in the middle
    // shifts the expectations of the edits below. CRLF and LF are mixed on purpose: a replaced
    // line must keep its own ending.
    return {
        Bytes("; Zarvok profile\r\n"),             // 0
        Bytes("junk without equals\n"),            // 1
        Bytes("[Recent File List]\r\n"),           // 2
        Bytes("File1=C:\\CARDS\\A.TXT\r\n"),       // 3
        Bytes("[Option]\r\n"),                     // 4
        Bytes("  CurTitle = Default   ; old\r\n"), // 5
        Bytes("Column=2\n"),                       // 6
        Bytes("\x85\x40 broken=1\r\n"),            // 7: does not decode
        Bytes("nul\0line=3\r\n"),                  // 8
        Bytes("\r\n"),                             // 9
        Bytes("[Settings]\r\n"),                   // 10
        Bytes("PreviewPages=1\r\n"),               // 11
        "[" + Sjis(u"氏名") + "]\r\n",             // 12
        Sjis(u"氏名1=山田 太郎") + "\r\n",         // 13
        Bytes("[Option]\r\n"),                     // 14: repeated, ignored
        Bytes("Column=5\r\n"),                     // 15
        Bytes("\xff\xfe garbage\r\n"),             // 16
        Bytes("Last=1"),                           // 17: no final newline
    };
}

// One write to the PreservationLines profile, and the one place where the file may differ
// afterwards.
struct CEdit {
    const char16_t* pszSection;
    const char16_t* pszKey;
    const char16_t* pszValue;
    int nLine; // line replaced (or followed, with bInsert); -1: nothing changes
    bool bInsert;
    QByteArray newLine;
};

TEST(SettingsProfileWrite, OneChangeKeepsEveryOtherByte) {
    const CEdit edits[] = {
        {u"Option", u"CurTitle", u"Mine", 5, false, Bytes("  CurTitle =Mine\r\n")},
        {u"option", u"COLUMN", u"3", 6, false, Bytes("Column=3\n")},
        {u"Option", u"New", u"x", 6, true, Bytes("New=x\r\n")},
        {u"Option", u"Last", u"2", 6, true, Bytes("Last=2\r\n")},
        {u"Card", u"k", u"v", 17, false, Bytes("Last=1\r\n[Card]\r\nk=v\r\n")},
        {u"Settings", u"PreviewPages", u"2", 11, false, Bytes("PreviewPages=2\r\n")},
        {u"Option", u"CurTitle", u" a ", 5, false, Bytes("  CurTitle =\" a \"\r\n")},
        {u"Option", u"CurTitle", u"", 5, false, Bytes("  CurTitle =\r\n")},
        {u"Option", u"Column", u"2", -1, false, {}},
        {u"氏名", u"氏名1", u"髙橋①", 13, false, Sjis(u"氏名1=髙橋①") + "\r\n"},
        {u"Recent File List", u"File2", u"B", 3, true, Bytes("File2=B\r\n")},
    };
    for (const CEdit& e : edits) {
        SCOPED_TRACE(U(e.pszSection).toStdString() + "/" + U(e.pszKey).toStdString());
        CTempProfile profile;
        QList<QByteArray> lines = PreservationLines();
        profile.WriteBytes(Join(lines));
        const QString strValue = U(e.pszValue);
        ASSERT_TRUE(GetAppProfile().WriteProfileString(U(e.pszSection), U(e.pszKey), strValue))
            << GetAppProfile().GetLastError().toStdString();
        // With -1 the expected lines stay as they were: Column is already 2, so the file must come
        // out identical.
        if (e.nLine >= 0) {
            if (e.bInsert)
                lines.insert(e.nLine + 1, e.newLine);
            else
                lines[e.nLine] = e.newLine;
        }
        EXPECT_EQ(profile.ReadBytes(), Join(lines));
        EXPECT_EQ(GetAppProfile().GetProfileString(U(e.pszSection), U(e.pszKey), "?"), strValue);
        // A second store has nothing in memory from the write, so this shows that the value can be
        // read from the file itself.
        CProfileStore fresh(profile.Path());
        EXPECT_EQ(fresh.GetProfileString(U(e.pszSection), U(e.pszKey), "?"), strValue);
        // A key in a section that the edits leave or only add to must still read as before.
        EXPECT_EQ(fresh.GetProfileString("Recent File List", "File1", ""), "C:\\CARDS\\A.TXT");
    }
}

struct CPlacement {
    QByteArray original;
    const char* pszSection;
    QByteArray expected;
};

TEST(SettingsProfileWrite, NewKeysGoAfterTheLastKeyOfTheirSection) {
    // The new line goes behind the last readable key, so blank lines and comments that close a
    // section stay below it. The key that does not decode is no such key: there k=v lands directly
    // under [A]. A key above the first header belongs to no section and is left alone. A file
    // without any line ending gets CRLF, while "\n" alone makes it LF. Replacing an unterminated
    // last line adds no newline, but adding a line after one does.
    const CPlacement cases[] = {
        {"[A]\r\n[B]\r\nx=1\r\n", "A", "[A]\r\nk=v\r\n[B]\r\nx=1\r\n"},
        {"[A]\r\na=1\r\n\r\n; c\r\n[B]\r\n", "A", "[A]\r\na=1\r\nk=v\r\n\r\n; c\r\n[B]\r\n"},
        {"[A]\r\na=1\r\njunk\r\nb=2\r\n\r\n", "A", "[A]\r\na=1\r\njunk\r\nb=2\r\nk=v\r\n\r\n"},
        {"[A]", "A", "[A]\r\nk=v\r\n"},
        {"[A]\na=1\n", "A", "[A]\na=1\nk=v\n"},
        {"[A]\na=1", "A", "[A]\na=1\nk=v\n"},
        {"[A]\na=1", "B", "[A]\na=1\n[B]\nk=v\n"},
        {"[A]\r\na=1\n[B]\n", "B", "[A]\r\na=1\n[B]\nk=v\r\n"}, // the first ending rules
        {"", "B", "[B]\r\nk=v\r\n"},
        {"; c", "B", "; c\r\n[B]\r\nk=v\r\n"},
        {"\n", "B", "\n[B]\nk=v\n"},
        {"k=old\r\n[B]\r\n", "B", "k=old\r\n[B]\r\nk=v\r\n"},
        {"[A]\r\nk=\r\n", "A", "[A]\r\nk=v\r\n"},
        {"[A]\r\nk=", "A", "[A]\r\nk=v"},
        {"[a]\r\nK = 1 \r\n", "A", "[a]\r\nK =v\r\n"}, // the key keeps its spelling
        {"[A]\r\n[A]\r\nx=1\r\n", "A", "[A]\r\nk=v\r\n[A]\r\nx=1\r\n"},
        {"[A]\r\n\x85\x40=1\r\n", "A", "[A]\r\nk=v\r\n\x85\x40=1\r\n"},
        {"\xEF\xBB\xBF", "B", "\xEF\xBB\xBF[B]\r\nk=v\r\n"},
    };
    for (const CPlacement& c : cases) {
        SCOPED_TRACE(c.original.toStdString());
        CTempProfile profile;
        profile.WriteBytes(c.original);
        profile.Set(c.pszSection, "k", "v");
        EXPECT_EQ(profile.ReadBytes(), c.expected);
        EXPECT_EQ(GetAppProfile().GetProfileString(c.pszSection, "k", ""), "v");
    }
}

// The expected line is given without its ending; the test adds the header and the CRLF.
struct CQuoting {
    const char16_t* pszValue;
    QByteArray line;
};

TEST(SettingsProfileWrite, ValuesThatReadingWouldChangeAreQuoted) {
    // Reading drops blanks around a value and one pair of quotes around it, so a value with either
    // needs an extra pair: "q" in quotes is stored with two on both sides and loses one when read.
    // A lone quote, or one at the start only, forms no pair and is stored as it is. A semicolon
    // starts no comment within a value, and the first equals sign ends the key, so k==x reads as
    // =x.
    const CQuoting cases[] = {
        {u"plain", "k=plain"},
        {u" lead", "k=\" lead\""},
        {u"trail ", "k=\"trail \""},
        {u"\tt", "k=\"\tt\""},
        {u"\"q\"", "k=\"\"q\"\""},
        {u"\"", "k=\""},
        {u"\"half", "k=\"half"},
        {u"", "k="},
        {u"a\"b\"", "k=a\"b\""},
        {u"  ", "k=\"  \""},
        {u"\"\"", "k=\"\"\"\""},
        {u"a b", "k=a b"},
        {u"=x", "k==x"},
        {u"; no comment", "k=; no comment"},
    };
    for (const CQuoting& c : cases) {
        const QString strValue = U(c.pszValue);
        SCOPED_TRACE(strValue.toStdString());
        CTempProfile profile;
        profile.Set("S", "k", strValue);
        EXPECT_EQ(profile.ReadBytes(), "[S]\r\n" + c.line + "\r\n");
        EXPECT_EQ(GetAppProfile().GetProfileString("S", "k", "?"), strValue);
    }
}

// A section, a key and a value. AnyUnencodableNameAlsoConverts uses the same triple for writes
// that must succeed.
struct CRefusal {
    const char16_t* pszSection;
    const char16_t* pszKey;
    const char16_t* pszValue;
};

TEST(SettingsProfileWrite, RefusesWhatCouldNotReadBack) {
    // A line break would split the entry in two. A blank key has no name to look up. The key a=b
    // would give the line a=b=v, which reads as key a with the value b=v. A key starting with [ or
    // ; would be taken for a header or a comment.
    const CRefusal cases[] = {
        {u"S", u"k", u"a\nb"}, {u"S", u"k", u"a\rb"}, {u"S", u"k", u"end\n"}, {u"S\n", u"k", u"v"},
        {u"S", u"", u"v"},     {u"S", u" \t", u"v"},  {u"S", u"a=b", u"v"},   {u"S", u"[x", u"v"},
        {u"S", u";x", u"v"},   {u"S", u"k\r", u"v"},  {u"S", u"k\nj", u"v"},
    };
    // The key k already has a value here, so a refused write that still touched the file would
    // show in the comparison.
    const QByteArray original("[S]\r\nk=old\r\n");
    for (const CRefusal& c : cases) {
        SCOPED_TRACE(U(c.pszSection).toStdString() + "/" + U(c.pszKey).toStdString() + "=" +
                     U(c.pszValue).toStdString());
        CTempProfile profile;
        profile.WriteBytes(original);
        EXPECT_FALSE(
            GetAppProfile().WriteProfileString(U(c.pszSection), U(c.pszKey), U(c.pszValue)));
        EXPECT_FALSE(GetAppProfile().GetLastError().isEmpty());
        EXPECT_EQ(profile.ReadBytes(), original);
    }
    // A NUL would end the line for other readers of the format.
    CTempProfile profile;
    // This case cannot stand in the table, because U() stops at the first NUL and would pass a
    // plain "a".
    EXPECT_FALSE(GetAppProfile().WriteProfileString("S", "k", (u"a"_s) + QChar(0)));
    EXPECT_TRUE(GetAppProfile().GetLastError().contains("line break"));
    // The refusal comes before anything is created, so no empty file is left behind.
    EXPECT_FALSE(FileExists(profile.Path()));
}

TEST(SettingsProfileWrite, NewFileIsCrLfAndPrivate) {
    CTempProfile profile;
    // With the mask cleared, the modes seen below are the ones the store asks for itself. Under a
    // mask of 077 a request for 0666 would also come out as 0600 and the test would prove nothing.
    const mode_t oldMask = ::umask(0);
    // Neither a nor b exists yet, so the store has to create both folders as well as the file.
    const QString strPath = profile.Dir() + "/a/b/zarvok.ini";
    CProfileStore store(strPath);
    // The result is kept until the mask is restored. The mask belongs to the whole process, and a
    // failing ASSERT leaves the function at once.
    const bool bOk = store.WriteProfileString("Option", "CurTitle", "Default");
    ::umask(oldMask);
    ASSERT_TRUE(bOk) << store.GetLastError().toStdString();
    EXPECT_EQ(ReadFileBytes(strPath), "[Option]\r\nCurTitle=Default\r\n");
    EXPECT_EQ(FileMode(strPath), 0600);
    EXPECT_EQ(FileMode(profile.Dir() + "/a"), 0700);
    EXPECT_EQ(FileMode(profile.Dir() + "/a/b"), 0700);
    ASSERT_TRUE(store.WriteProfileInt("Option", "Top", -5));
    EXPECT_EQ(ReadFileBytes(strPath), "[Option]\r\nCurTitle=Default\r\nTop=-5\r\n");
    EXPECT_EQ(store.GetProfileInt("Option", "Top", 10), -5);
}

// Changes made by writes of this process alone, of whichever store or thread, are known as its
// own; one with another program's change among them is not.
TEST(SettingsProfileWrite, AChangeByThisProcessAloneIsKnownAsItsOwn) {
    using CStamp = CProfileStore::CFileStamp;
    CTempProfile profile;
    // Takes the stamp straight from the file system, independent of the store. The time is in
    // nanoseconds, so 2 s and 5 ns give 2000000005. A missing file leaves the default stamp. The
    // values are listed in the member order of CFileStamp.
    auto stamp = [&] {
        CStamp result;
        struct stat st;
        if (::stat(QFile::encodeName(profile.Path()).constData(), &st) == 0)
            result = {true, st.st_dev, st.st_ino, st.st_size,
                      qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
        return result;
    };
    const CStamp none = stamp();
    ASSERT_FALSE(none.bExists);
    CProfileStore store(profile.Path());
    ASSERT_TRUE(store.WriteProfileString("S", "k", "1"));
    const CStamp first = stamp();
    // Creating the file counts as a change too, starting from the stamp of a file that does not
    // exist.
    EXPECT_TRUE(CProfileStore::IsOwnChange(none, first));
    ASSERT_TRUE(store.WriteProfileString("S", "k", "2"));
    const CStamp second = stamp();
    EXPECT_TRUE(CProfileStore::IsOwnChange(first, second));
    EXPECT_TRUE(CProfileStore::IsOwnChange(none, second)) << "two writes of ours";
    // The direction matters: going back from the newer stamp to the older is no change this
    // process made.
    EXPECT_FALSE(CProfileStore::IsOwnChange(second, first));
    // A write that changes nothing leaves the file as it was.
    ASSERT_TRUE(store.WriteProfileString("S", "k", "2"));
    // An equal stamp means the file was not even rewritten with the same content. Two equal stamps
    // are then no change at all, so not an own one either.
    EXPECT_EQ(stamp(), second);
    EXPECT_FALSE(CProfileStore::IsOwnChange(second, second));

    // Another program's change in place, and then one of ours on top of it, made by another
    // store of the process, as the write queue's thread has.
    {
        // Appending keeps the same file but makes it five bytes longer. The block closes the file
        // before the next stamp is taken; until then the bytes may still sit in the buffer of
        // QFile.
        QFile file(profile.Path());
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write("j=1\r\n"), 5);
    }
    const CStamp edited = stamp();
    EXPECT_FALSE(CProfileStore::IsOwnChange(second, edited));
    CProfileStore other(profile.Path());
    ASSERT_TRUE(other.WriteProfileString("S", "k", "3"));
    const CStamp third = stamp();
    // From the edited state on, the only change is ours. The step from second to third also spans
    // the foreign edit, so it must not be taken as ours.
    EXPECT_TRUE(CProfileStore::IsOwnChange(edited, third));
    EXPECT_FALSE(CProfileStore::IsOwnChange(second, third)) << "another program's change between";
}

TEST(SettingsProfileWrite, PermissionsOfAnExistingFileAreKept) {
    for (int nMode : {0640, 0604, 0660, 0755, 0600}) {
        // The trace prints the mode in decimal, so 0640 appears as 416.
        SCOPED_TRACE(nMode);
        CTempProfile profile;
        profile.WriteBytes("[S]\r\nk=1\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(profile.Path()).constData(), mode_t(nMode)), 0);
        // The value has to differ from the stored one, since a write that changes nothing would
        // leave the file alone and test nothing.
        profile.Set("S", "k", "2");
        EXPECT_EQ(FileMode(profile.Path()), nMode);
        EXPECT_EQ(profile.ReadBytes(), "[S]\r\nk=2\r\n");
    }
}

TEST(SettingsProfileWrite, SymbolicLinksAreFollowed) {
    CTempProfile profile;
    ASSERT_TRUE(QDir(profile.Dir()).mkpath("real"));
    const QString strTarget = profile.Dir() + "/real/cards.ini";
    ASSERT_TRUE(WriteFileBytes(strTarget, "[S]\r\nk=1\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(strTarget).constData(), 0640), 0);
    // Relative targets count from the folder of the link. second.ini leads to zarvok.ini and that
    // to real/cards.ini, so the second store has to follow two links.
    ASSERT_EQ(::symlink("real/cards.ini", QFile::encodeName(profile.Path()).constData()), 0);
    const QString strSecond = profile.Dir() + "/second.ini";
    ASSERT_EQ(::symlink("zarvok.ini", QFile::encodeName(strSecond).constData()), 0);

    EXPECT_EQ(GetAppProfile().GetProfileString("S", "k", ""), "1");
    profile.Set("S", "k", "2");
    CProfileStore second(strSecond);
    ASSERT_TRUE(second.WriteProfileString("S", "j", "3")) << second.GetLastError().toStdString();

    EXPECT_EQ(QFile::symLinkTarget(profile.Path()), strTarget);
    EXPECT_EQ(QFileInfo(profile.Path()).isSymLink(), true);
    EXPECT_EQ(QFileInfo(strSecond).isSymLink(), true);
    // Both writes reached the one real file, the second keeping what the first had stored.
    EXPECT_EQ(ReadFileBytes(strTarget), "[S]\r\nk=2\r\nj=3\r\n");
    EXPECT_EQ(FileMode(strTarget), 0640);
    // The key was written by the other store, so the application's profile must notice that its
    // file has changed.
    EXPECT_EQ(GetAppProfile().GetProfileString("S", "j", ""), "3");
    // The lock and the previous version live beside the target, where every writer of that
    // file finds them.
    EXPECT_EQ(QDir(profile.Dir() + "/real").entryList(QDir::Files | QDir::Hidden),
              QStringList({".cards.ini.lock", ".cards.ini~", "cards.ini"}));
    // The previous version is the file as it was before the last write: k is already 2 and j is
    // not there yet. It stays private although the target is 0640.
    EXPECT_EQ(ReadFileBytes(profile.Dir() + "/real/.cards.ini~"), "[S]\r\nk=2\r\n");
    EXPECT_EQ(FileMode(profile.Dir() + "/real/.cards.ini~"), 0600);
}

TEST(SettingsProfileWrite, ADanglingLinkIsReported) {
    CTempProfile profile;
    // Not only the target but also its folder is missing.
    ASSERT_EQ(::symlink("gone/cards.ini", QFile::encodeName(profile.Path()).constData()), 0);
    EXPECT_EQ(GetAppProfile().GetProfileString("S", "k", "dflt"), "dflt");
    EXPECT_FALSE(GetAppProfile().WriteProfileString("S", "k", "v"));
    EXPECT_TRUE(GetAppProfile().GetLastError().contains("symbolic link"));
    EXPECT_TRUE(GetAppProfile().GetLastError().contains(profile.Path()));
    // The failed write neither puts a file in place of the link nor creates the folder it points
    // into, unlike the missing folders of an ordinary path in NewFileIsCrLfAndPrivate.
    EXPECT_TRUE(QFileInfo(profile.Path()).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(profile.Dir() + "/gone"));
}

TEST(SettingsProfileWrite, Cp932TextIsStoredAsCp932) {
    // Characters where CP932 goes beyond plain Shift-JIS or is easily damaged. The second byte of
    // ソ and of 表 is 0x5C, the backslash; those of ヂ and ア are 0x61 and 0x41, which differ like a
    // and A when case is folded byte by byte.
    const char16_t* values[] = {u"①②③",  u"㈱山田商事", u"～－∥￢", u"ｱｲｳｴｵﾞﾟ",
                                u"髙橋", u"ソ\\表",     u"ヂア",    u"\uE000"};
    for (const char16_t* pszValue : values) {
        const QString strValue = U(pszValue);
        SCOPED_TRACE(strValue.toStdString());
        CTempProfile profile;
        profile.Set(u"氏名"_s, u"氏名1"_s, strValue);
        EXPECT_EQ(profile.ReadBytes(),
                  "[" + Sjis(u"氏名") + "]\r\n" + Sjis(u"氏名1") + "=" + Sjis(pszValue) + "\r\n");
        EXPECT_EQ(GetAppProfile().GetProfileString(u"氏名"_s, u"氏名1"_s, ""), strValue);
    }
}

TEST(SettingsProfileWrite, AnUnencodableCharacterTurnsTheFileIntoUtf8) {
    CTempProfile profile;
    // The yen sign U+00A5 has no place in CP932, so the write below converts the file. Lines that
    // decode are converted and keep their own endings, while the broken line is copied byte for
    // byte and stays invalid as UTF-8.
    const QByteArray original = Sjis(u"; コメント") + "\r\n" + "[" + Sjis(u"氏名") + "]\n" +
                                Sjis(u"氏名1=山田 太郎①") + "\r\n" + "\x85\x40 broken line\r\n" +
                                "junk\r\n[Option]\r\nColumn=2";
    profile.WriteBytes(original);
    profile.Set(u"氏名"_s, u"氏名2"_s, u"¥100"_s);
    const QByteArray expected = "\xEF\xBB\xBF" +
                                (u"; コメント\r\n[氏名]\n氏名1=山田 太郎①\r\n"_s
                                 u"氏名2=¥100\r\n"_s)
                                    .toUtf8() +
                                "\x85\x40 broken line\r\njunk\r\n[Option]\r\nColumn=2";
    EXPECT_EQ(profile.ReadBytes(), expected);
    CProfileStore fresh(profile.Path());
    EXPECT_EQ(fresh.GetProfileString(u"氏名"_s, u"氏名2"_s, ""), u"¥100"_s);
    EXPECT_EQ(fresh.GetProfileString(u"氏名"_s, u"氏名1"_s, ""), u"山田 太郎①"_s);
    EXPECT_EQ(fresh.GetProfileString("Option", "Column", ""), "2");

    // Once UTF-8, always UTF-8.
    profile.Set("Option", "Column", u"ア"_s);
    EXPECT_TRUE(profile.ReadBytes().startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(profile.ReadBytes().endsWith((u"Column=ア"_s).toUtf8()));
    // This store was opened before the last write, so it has to pick up the change. ア alone would
    // fit into CP932; the file stays UTF-8 all the same.
    EXPECT_EQ(fresh.GetProfileString("Option", "Column", ""), u"ア");
}

TEST(SettingsProfileWrite, AnyUnencodableNameAlsoConverts) {
    // The character without a CP932 code stands in the section, the key, the value, and then in
    // all three, since any one of them has to trigger the conversion.
    const CRefusal cases[] = {
        {u"¥", u"k", u"v"},
        {u"S", u"〜", u"v"},
        {u"S", u"k", u"😀"},
        {u"한", u"€", u"—"},
    };
    for (const CRefusal& c : cases) {
        SCOPED_TRACE(U(c.pszSection).toStdString() + "/" + U(c.pszKey).toStdString());
        CTempProfile profile;
        // 83 41 is ア in CP932 and E3 82 A2 is the same letter in UTF-8, so the old value must be
        // converted and not just copied behind the mark.
        profile.WriteBytes(Bytes("[S]\r\nold=\x83\x41\r\n"));
        profile.Set(U(c.pszSection), U(c.pszKey), U(c.pszValue));
        EXPECT_TRUE(profile.ReadBytes().startsWith("\xEF\xBB\xBF[S]\r\nold=\xE3\x82\xA2\r\n"));
        CProfileStore fresh(profile.Path());
        EXPECT_EQ(fresh.GetProfileString(U(c.pszSection), U(c.pszKey), ""), U(c.pszValue));
        EXPECT_EQ(fresh.GetProfileString("S", "old", ""), u"ア");
    }
    // A new file that needs it starts as UTF-8.
    CTempProfile profile;
    profile.Set("S", "k", u"¥"_s);
    EXPECT_EQ(profile.ReadBytes(), "\xEF\xBB\xBF[S]\r\nk=\xC2\xA5\r\n");
}

} // namespace

/*
 * Pins down which values the settings store reads out of given file bytes and where it looks for
 * its file. The reading tests create a temporary profile first, put raw bytes into it where they
 * need a file, and then query the application-wide store, which has to read that temporary file.
 * The inputs sit in tables, and a missing key is recognised by getting back the default passed in.
 * The path test works differently: it changes environment variables of the whole process and puts
 * them back at its end.
 */
#include "TempProfile.h"
#include "settings/Cp932.h"
#include "settings/ProfileStore.h"

#include "ProfileTestUtil.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One lookup in kRules. A null expectation means the key must not be found, which differs from
// u"": that one means the key is there with an empty value.
struct CRead {
    const char16_t* pszSection;
    const char16_t* pszKey;
    const char16_t* pszExpected; // nullptr: the key is missing
};

QString U(const char16_t* psz) {
    return QString::fromUtf16(psz);
}

// 0x83 0x41 is ア and 0x83 0x61 is ヂ: the same lead byte, trail bytes that look like 'A' and 'a'.
const QByteArray kRules = Bytes("top=before any section\r\n"
                                "[ Option ]  \r\n"
                                "  CurTitle  =  Mine  \r\n"
                                "Column=3\r\n"
                                "column=9\r\n"
                                "Quoted=\" padded \"\r\n"
                                "Half=\"abc\r\n"
                                "Single=\"\r\n"
                                "Empty=\r\n"
                                "EmptyQuoted=\"\"\r\n"
                                "Inner=a \"b\" c\r\n"
                                "Tabbed=\tx\ty\t\r\n"
                                "Eq = a=b\r\n"
                                "Lone=cr\rhere\r\n"
                                "; Comment=ignored\r\n"
                                "junk line without equals\r\n"
                                "  = no key\r\n"
                                "[option]\r\n"
                                "Line=7\r\n"
                                "[Sec]tail]   x\r\n"
                                "A=1\r\n"
                                "[\x83\x41]\r\n"
                                "\x83\x41=upper\r\n"
                                "\x83\x61=lower\r\n"
                                "[NoClose\r\n"
                                "k=v\n"
                                "[\x83\x5D\r\n"
                                "z=zz\r\n"
                                "[]\r\n"
                                "nameless=yes\r\n"
                                "[Last]\r\n"
                                "final=no newline");

TEST(SettingsProfileRead, FollowsTheProfileRules) {
    CTempProfile profile;
    profile.WriteBytes(kRules);
    ASSERT_EQ(Cp932::Encode(U(u"ゾ")), Bytes("\x83\x5D")); // a trail byte that is ']'
    // Lookups ignore ASCII case and blanks around the section and key names, so " Option\t" finds
    // "[ Option ]". A row often has a partner showing the limit of a rule: Quoted loses its pair
    // of quotes and keeps the blanks inside, while Half keeps its single quote because nothing
    // closes it.
    const CRead cases[] = {
        {u"Option", u"top", nullptr}, // lines before any section belong to none
        {u"", u"top", nullptr},
        {u"Option", u"CurTitle", u"Mine"},
        {u"OPTION", u"curtitle", u"Mine"},
        {u" Option\t", u" CurTitle ", u"Mine"},
        {u"Option", u"Column", u"3"}, // first key wins
        {u"Option", u"COLUMN", u"3"},
        {u"Option", u"Quoted", u" padded "},
        {u"Option", u"Half", u"\"abc"},
        {u"Option", u"Single", u"\""},
        {u"Option", u"Empty", u""},
        {u"Option", u"EmptyQuoted", u""},
        {u"Option", u"Inner", u"a \"b\" c"},
        {u"Option", u"Tabbed", u"x\ty"},
        {u"Option", u"Eq", u"a=b"},
        {u"Option", u"Lone", u"cr\rhere"},
        {u"Option", u"; Comment", nullptr},
        {u"Option", u"Comment", nullptr},
        {u"Option", u"junk line without equals", nullptr},
        {u"Option", u"Line", nullptr}, // a repeated section is ignored
        {u"Sec]tail", u"A", u"1"},     // the name runs to the last ']'
        {u"Sec", u"A", nullptr},
        {u"ア", u"ア", u"upper"},
        {u"ア", u"ヂ", u"lower"}, // trail bytes are not case-folded
        {u"ヂ", u"ア", nullptr},
        {u"NoClose", u"k", u"v"},
        {u"ゾ", u"z", u"zz"}, // no ']' at all, and the trail byte is not taken for one
        {u"", u"nameless", u"yes"},
        {u"Last", u"final", u"no newline"},
        {u"Missing", u"final", nullptr},
        {u"Last", u"missing", nullptr},
        {u"Option", u"¥", nullptr}, // cannot be spelled in this file
    };
    CProfileStore& store = GetAppProfile();
    for (const CRead& c : cases) {
        SCOPED_TRACE(U(c.pszSection).toStdString() + "/" + U(c.pszKey).toStdString());
        // No value in kRules is "<default>", so getting it back proves that the lookup failed.
        // With "" as the default, a missing key would look the same as "Empty=".
        const QString strGot = store.GetProfileString(U(c.pszSection), U(c.pszKey), "<default>");
        EXPECT_EQ(strGot, c.pszExpected ? U(c.pszExpected) : QString("<default>"));
        // HasKey must agree with the read above: true for "Empty=", whose value is "", and false
        // for a name in a comment line or in the repeated section.
        EXPECT_EQ(store.HasKey(U(c.pszSection), U(c.pszKey)), c.pszExpected != nullptr);
    }
}

struct CIntRead {
    const char* pszValueLine; // nullptr: no such key
    int nExpected;
};

TEST(SettingsProfileRead, IntegersUseTheLeadingDecimalRule) {
    // A value with nothing left after trimming and unquoting gives the default, 77, but text that
    // does not start with a number gives 0. Parsing stops at the first character that is no digit,
    // so 12mm is 12 and 0x10 is 0. Results are clamped to 16 bits: 99999 becomes 32767.
    const CIntRead cases[] = {
        {"k=12", 12},   {"k=  -5 ", -5}, {"k=12mm", 12},  {"k=abc", 0},       {"k=", 77},
        {"k=\"\"", 77}, {"k=   ", 77},   {"k=\" 4\"", 4}, {"k=99999", 32767}, {"k=-99999", -32768},
        {"K=8", 8},     {nullptr, 77},   {"k=0x10", 0},   {"k=+3", 3},
    };
    for (const CIntRead& c : cases) {
        SCOPED_TRACE(c.pszValueLine ? c.pszValueLine : "(none)");
        CTempProfile profile;
        // Without a line for k the section still gets "x=1", so the missing key is tested in a
        // section that exists.
        profile.WriteBytes(QByteArray("[S]\r\n") + (c.pszValueLine ? c.pszValueLine : "x=1") +
                           "\r\n");
        EXPECT_EQ(GetAppProfile().GetProfileInt("S", "k", 77), c.nExpected);
    }
}

// One value as stored and as read back. With bUtf8 the file starts with a byte-order mark and the
// value is UTF-8, yet the limit still counts the bytes the text takes in CP932.
struct CCut {
    bool bUtf8;
    QByteArray value;
    QString strExpected;
};

TEST(SettingsProfileRead, TextIsCutTo259BytesOfCp932) {
    // The limit falls between characters and never splits a pair. One 'a' and 129 pairs make 1 + 2
    // * 129 = 259 bytes and fit, whereas 130 pairs would need 260, so 129 remain. Enclosing quotes
    // are removed before counting, which leaves 259 of the 300 b's.
    const QString a258(258, u'a');
    const QString a259(259, u'a');
    const QString a257(257, u'a');
    const QByteArray sjisA = Bytes("\x83\x41");
    const CCut cases[] = {
        {false, QByteArray(300, 'a'), a259},
        {false, QByteArray(259, 'a'), a259},
        {false, "a" + sjisA.repeated(200), u'a' + QString(129, u'ア')},
        {false, QByteArray(258, 'a') + sjisA, a258}, // the pair would end at byte 260
        {false, QByteArray(257, 'a') + sjisA, a257 + u'ア'},
        {false, sjisA.repeated(130), QString(129, u'ア')},
        {false, QByteArray(258, 'a') + "\xB1\xB2", a258 + u'ｱ'}, // half-width kana: one byte
        {false, '"' + QByteArray(300, 'b') + '"', QString(259, u'b')},
        {true, QByteArray(258, 'a') + "\xC2\xA5", a258}, // ¥ counts as two bytes
        {true, QByteArray(257, 'a') + "\xC2\xA5", a257 + u'¥'},
        {true, QString(200, u'ア').toUtf8(), QString(129, u'ア')},
    };
    for (const CCut& c : cases) {
        SCOPED_TRACE(c.strExpected.size());
        CTempProfile profile;
        profile.WriteBytes((c.bUtf8 ? QByteArray("\xEF\xBB\xBF") : QByteArray()) +
                           "[S]\r\nk=" + c.value + "\r\n");
        const QString strGot = GetAppProfile().GetProfileString("S", "k", "");
        EXPECT_EQ(strGot, c.strExpected);
        EXPECT_LE(Cp932::ByteLength(strGot), 259);
    }
}

TEST(SettingsProfileRead, WholeReadIsNotCut) {
    CTempProfile profile;
    // Each repeat is a two-byte character and a one-byte '|', 900 bytes in all, well over the
    // limit of the ordinary read.
    const QByteArray list = Bytes("\x83\x41|").repeated(300);
    profile.WriteBytes("[CurSetting]\r\nTitles=" + list + "\r\n");
    const QString strWhole = GetAppProfile().GetProfileStringWhole("CurSetting", "titles", "d");
    EXPECT_EQ(strWhole, QString::fromUtf16(u"ア|").repeated(300));
    // 86 repeats take 258 bytes and give 172 characters. One byte is left, too little for the next
    // two-byte character.
    EXPECT_EQ(GetAppProfile().GetProfileString("CurSetting", "Titles", "").size(), 172);
    EXPECT_EQ(GetAppProfile().GetProfileStringWhole("CurSetting", "none", "d"), "d");
}

TEST(SettingsProfileRead, Utf8FilesWithAByteOrderMark) {
    CTempProfile profile;
    // The mark makes the store read the file as UTF-8. In that encoding 0x83 cannot start a
    // character, so the line of k is invalid although the same bytes are a good Shift-JIS pair.
    profile.WriteBytes(QByteArray("\xEF\xBB\xBF") + (u"[氏名]\nＫｅｙ=¥100\n"_s).toUtf8() +
                       "[s]\nk=\x83\x41\nv=ok\n");
    CProfileStore& store = GetAppProfile();
    EXPECT_EQ(store.GetProfileString(u"氏名"_s, u"Ｋｅｙ"_s, ""), u"¥100"_s);
    EXPECT_EQ(store.GetProfileString(u"氏名"_s, u"ｋｅｙ"_s, "none"), "none"); // ASCII case only
    // A line that is not UTF-8 is ignored, not misread.
    EXPECT_EQ(store.GetProfileString("s", "k", "none"), "none");
    EXPECT_EQ(store.GetProfileString("s", "v", "none"), "ok");
}

TEST(SettingsProfileRead, MissingFileReadsDefaults) {
    CTempProfile profile;
    CProfileStore& store = GetAppProfile();
    // The count is compared with its value at the start, because earlier tests in the same process
    // may have parsed files already.
    const int nParses = store.GetParseCount();
    EXPECT_EQ(store.GetProfileString("Option", "CurTitle", "Default"), "Default");
    EXPECT_EQ(store.GetProfileInt("Option", "Top", 10), 10);
    EXPECT_FALSE(store.HasKey("Option", "CurTitle"));
    EXPECT_EQ(store.GetParseCount(), nParses); // nothing to parse
    // Reading must not create the file.
    EXPECT_FALSE(FileExists(profile.Path()));
}

TEST(SettingsProfileRead, DefaultPathFollowsXdgConfigHome) {
    // Both variables belong to the whole process, so they are saved here before the test
    // overwrites them.
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", "/home/someone");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(CProfileStore::DefaultPath(), "/tmp/cfg/zarvok.ini");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg/");
    EXPECT_EQ(CProfileStore::DefaultPath(), "/tmp/cfg/zarvok.ini");
    // An empty variable counts as unset, and so does a relative path further down: both fall back
    // to .config under HOME.
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_EQ(CProfileStore::DefaultPath(), "/home/someone/.config/zarvok.ini");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(CProfileStore::DefaultPath(), "/home/someone/.config/zarvok.ini");
    qputenv("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(CProfileStore::DefaultPath(), "/home/someone/.config/zarvok.ini");
    // Bytes that are not UTF-8 stay the bytes they are.
    qputenv("XDG_CONFIG_HOME", "/tmp/\x96\xBC\xff//");
    EXPECT_EQ(CProfileStore::DefaultFilePath(), QByteArray("/tmp/\x96\xBC\xff/zarvok.ini"));
    // Slashes at the end are dropped before the name is added, but the root directory must still
    // give an absolute path with one slash.
    qputenv("XDG_CONFIG_HOME", "/");
    EXPECT_EQ(CProfileStore::DefaultFilePath(), "/zarvok.ini");
    qputenv("HOME", oldHome);
    // qgetenv returns a null array for an unset variable and an empty, non-null one for a variable
    // set to nothing, so isNull tells which state to restore.
    if (oldXdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldXdg);
}

} // namespace

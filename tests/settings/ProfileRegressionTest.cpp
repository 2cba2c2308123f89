// Inputs that fuzzing found mishandled, kept as they were found (reduced), with what must happen.
#include "TempProfile.h"
#include "settings/Cp932.h"
#include "settings/ProfileStore.h"

#include "ProfileTestUtil.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray Sjis(const QString& str) {
    bool bOk = false;
    const QByteArray bytes = Cp932::Encode(str, &bOk);
    EXPECT_TRUE(bOk) << str.toStdString();
    return bytes;
}

int TempFileCount(const QString& strDir) {
    return int(QDir(strDir)
                   .entryList({".zarvok.ini.zarvok-writing-*"}, QDir::Files | QDir::Hidden)
                   .size());
}

// A CR that ends the last line is text of that line (only CR LF and LF end lines). A key added
// after such a line used to get a bare LF, which made the CR part of a CRLF ending: the line
// lost its CR, and a key on it changed its value.
TEST(SettingsProfileRegression, ACrEndingTheLastLineStaysItsText) {
    const struct {
        QByteArray before;
        const char* pszSection;
        QByteArray after;
    } cases[] = {
        {"[S]\nk=1\nlast=2\r", "S", "[S]\nk=1\nlast=2\r\r\nnew=v\n"},
        {"[S]\nlast=2\r", "T", "[S]\nlast=2\r\r\n[T]\nnew=v\n"},
        {"[S]\r\nlast=2\r", "S", "[S]\r\nlast=2\r\r\nnew=v\r\n"},
        {"[S]\nlast=2", "S", "[S]\nlast=2\nnew=v\n"},
        {"[S]\nlast=2", "T", "[S]\nlast=2\n[T]\nnew=v\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        CTempProfile profile;
        profile.WriteBytes(c.before);
        const QString strLast = CProfileStore(profile.Path()).GetProfileString("S", "last", "");
        profile.Set(c.pszSection, "new", "v");
        EXPECT_EQ(profile.ReadBytes(), c.after);
        CProfileStore fresh(profile.Path());
        EXPECT_EQ(fresh.GetProfileString("S", "last", ""), strLast);
        EXPECT_EQ(fresh.GetProfileString(c.pszSection, "new", ""), "v");
    }
}

// A Shift-JIS file keeps a line that does not decode as its bytes. Turned into UTF-8 for a
// character Shift-JIS cannot hold, such a line (one a UTF-8 editor added) used to become a key
// or a section: a title's keys moved to another section, or a key changed its value. That write
// is refused now, with the line named; writes that need no UTF-8 go on as before.
TEST(SettingsProfileRegression, NoConversionThatMakesAJunkLineAKey) {
    const struct {
        QString strForeign; // written in UTF-8 into the Shift-JIS file
        bool bRefused;
    } cases[] = {
        {u"氏名2=さとう"_s, true}, {u"[さとう]"_s, true},     {u"  電話 = 03 さとう"_s, true},
        {u"; さとう"_s, false},    {u"メモ さとう"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strForeign.toStdString());
        const QByteArray foreign = c.strForeign.toUtf8();
        bool bDecodes = true;
        Cp932::Decode(foreign, &bDecodes);
        ASSERT_FALSE(bDecodes) << "the line must not be Shift-JIS";
        const QByteArray original = "[Default]\r\n" + Sjis(u"氏名1=山田"_s) + "\r\n" + foreign +
                                    "\r\n" + Sjis(u"氏名2=佐藤"_s) + "\r\n[Option]\r\nColumn=2\r\n";
        CTempProfile profile;
        profile.WriteBytes(original);
        QStringList reasons;
        GetAppProfile().SetWriteFailureHandler([&](const QString& strWhy) { reasons << strWhy; });

        const bool bWritten =
            GetAppProfile().WriteProfileString("Default", u"氏名1"_s, u"山田 😀"_s);
        EXPECT_EQ(bWritten, !c.bRefused);
        CProfileStore fresh(profile.Path());
        EXPECT_EQ(fresh.GetProfileString("Default", u"氏名2"_s, ""), u"佐藤"_s);
        EXPECT_EQ(fresh.GetProfileString("Option", "Column", ""), "2");
        if (c.bRefused) {
            ASSERT_EQ(reasons.size(), 1);
            EXPECT_TRUE(reasons[0].contains(profile.Path())) << reasons[0].toStdString();
            EXPECT_TRUE(reasons[0].contains("UTF-8")) << reasons[0].toStdString();
            EXPECT_TRUE(reasons[0].contains("line 3")) << reasons[0].toStdString();
            EXPECT_EQ(profile.ReadBytes(), original);
            EXPECT_EQ(fresh.GetProfileString("Default", u"氏名1"_s, ""), u"山田"_s);
            // What Shift-JIS holds is still written, the line kept as it is.
            profile.Set("Default", u"氏名1"_s, u"山田 花子"_s);
            EXPECT_TRUE(profile.ReadBytes().contains("\r\n" + foreign + "\r\n"));
        } else {
            EXPECT_TRUE(reasons.isEmpty());
            EXPECT_TRUE(profile.ReadBytes().startsWith("\xEF\xBB\xBF"));
            EXPECT_TRUE(profile.ReadBytes().contains("\r\n" + foreign + "\r\n"));
            EXPECT_EQ(fresh.GetProfileString("Default", u"氏名1"_s, ""), u"山田 😀"_s);
        }
        EXPECT_EQ(TempFileCount(profile.Dir()), 0);
        GetAppProfile().SetWriteFailureHandler(nullptr);
    }
}

// Half of a surrogate pair is no character: no encoding stores it, and it came back as '?'.
TEST(SettingsProfileRegression, HalfASurrogatePairIsRefused) {
    const QString strHigh(QChar(0xD83D));
    const QString strLow(QChar(0xDE00));
    const struct {
        QString strSection;
        QString strKey;
        QString strValue;
    } cases[] = {
        {"S", "k", "a" + strHigh},    {"S", "k", strLow + "b"},
        {"S", "k", strLow + strHigh}, {"S" + strHigh, "k", "v"},
        {"S", strLow + "k", "v"},     {u"氏名"_s, u"氏名1"_s, u"山田"_s + strHigh},
    };
    const QByteArray original = "[S]\r\nk=old\r\n";
    for (const auto& c : cases) {
        CTempProfile profile;
        profile.WriteBytes(original);
        EXPECT_FALSE(GetAppProfile().WriteProfileString(c.strSection, c.strKey, c.strValue));
        EXPECT_TRUE(GetAppProfile().GetLastError().contains("surrogate"))
            << GetAppProfile().GetLastError().toStdString();
        EXPECT_EQ(profile.ReadBytes(), original);
    }
    // A whole pair is a character like any other.
    CTempProfile profile;
    profile.WriteBytes(original);
    profile.Set("S", "k", strHigh + strLow);
    EXPECT_EQ(CProfileStore(profile.Path()).GetProfileString("S", "k", ""), u"😀"_s);
}

// U+FEFF is a character inside a value. Read from a UTF-8 file, a value that started with it
// lost it: the decoder took it for a byte-order mark.
TEST(SettingsProfileRegression, AValueThatStartsWithTheMarkCharacterKeepsIt) {
    const QString strMark(QChar(0xFEFF));
    const QString values[] = {strMark, strMark + "x", strMark + strMark + u"山田"_s, " " + strMark,
                              strMark + " "};
    for (const QByteArray& original :
         {QByteArray("[S]\r\nk=1\r\n"), QByteArray("\xEF\xBB\xBF[S]\r\nk=1\r\n")}) {
        for (const QString& strValue : values) {
            SCOPED_TRACE(original.toStdString() + " " + strValue.toStdString());
            CTempProfile profile;
            profile.WriteBytes(original);
            profile.Set("S", "k", strValue);
            profile.Set("S", "j", strValue);
            CProfileStore fresh(profile.Path());
            EXPECT_EQ(fresh.GetProfileString("S", "k", ""), strValue);
            EXPECT_EQ(fresh.GetProfileStringWhole("S", "j", ""), strValue);
        }
    }
}

} // namespace

/*
 * Puts title names through the dialogs that take one and checks both outcomes: a bad name brings
 * one message box and leaves the profile bytes untouched, and a good name is then stored. The
 * kNames table feeds the tests that enter names, each row being typed, committed or loaded from a
 * prepared profile. A test writes the profile, takes its bytes, builds the dialog and hands its
 * user steps to Run, which plays them inside DoModal through the modal hook. A separate test ties
 * the name rule itself to what CProfileStore can write and read back.
 */
#include "DialogDriver.h"

#include "TempProfile.h"
#include "dialogs/OddEvenDlg.h"
#include "dialogs/OptionsDlg.h"
#include "dialogs/TitleListDlg.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/Cp932.h"
#include "settings/ProfileStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

enum { NAME = CTitleListDlg::IDC_TITLE_NAME, LIST = CTitleListDlg::IDC_TITLE_LIST };
using E = COddEvenDlg;
using O = COptionsDlg;
using Steps = std::function<void(CDialogDriver&)>;

// The limit is 259 bytes in CP932, where a full-width character takes two: 129 of them take 258
// bytes, which leaves room for one half-width character.
const QString kTooLong =
    QStringLiteral("タイトル名が長すぎます。全角で129文字(半角で259文字)までにしてください。");
const QString kBadChar = QStringLiteral("タイトル名に使えない文字(改行など)が含まれています。");
const QString kBlanks = QStringLiteral("タイトル名の前後に空白やタブは使えません。");
const QString kSeparator =
    QStringLiteral("タイトル名に「|」は使えません。「|」はタイトル一覧の区切りです。");
// The second attempt after a refusal. It shows that the same open dialog still works once the name
// is corrected.
const QString kGood = QStringLiteral("Good");

// How a name reaches a field: typed key by key, committed by an input method, or read from the
// profile (a value may hold a lone CR, which no typing can bring in).
enum EHow { Typed, Committed, Stored };

struct CName {
    const char* pszCase;
    QString strName;
    EHow eHow;
    QString strMessage; // empty: the name is taken
};

// Sizes at the limit are counted in CP932 bytes: 129 full-width characters and one "a" make 2 *
// 129 + 1 = 259 and pass, 130 full-width ones make 260 and fail. The emoji counts four, so 256 + 4
// = 260 fails too. A Stored row must use the very name that the prepared profiles hold, "a\rb".
const CName kNames[] = {
    {"260 bytes", QString(260, u'a'), Typed, kTooLong},
    {"130 full-width characters", QString(130, u'漢'), Committed, kTooLong},
    {"259 bytes", QString(259, u'a'), Typed, {}},
    {"129 full-width and one half-width", QString(129, u'漢') + "a", Committed, {}},
    {"a character outside CP932 counts four bytes", QString(256, u'a') + "😀", Committed, kTooLong},
    {"a line break stored in the profile", "a\rb", Stored, kBadChar},
    {"half of a surrogate pair", QString(QChar(0xD83D)) + "x", Committed, kBadChar},
    {"a leading blank", " Shop", Typed, kBlanks},
    {"a trailing tab", "Shop\t", Committed, kBlanks},
    {"the list's separator", "a|b", Typed, kSeparator},
    {"brackets and inner blanks", "[My] Shop]", Typed, {}},
};

// Only CR followed by LF ends a line here, so the lone CR stays inside the value. The '|' closes
// the entry, as in the lists the program writes.
QByteArray StoredList() {
    return "[CurSetting]\r\nTitles=a\rb|\r\n";
}

// Brings a name into field nID by the way its row asks for. For a Stored row nothing is entered:
// the dialog must already show the name, and the check at the end proves that it does.
void Enter(CDialogDriver& d, int nID, const CName& name) {
    if (name.eHow == Committed) {
        // Empties the field first, so that the committed text becomes its whole content and not an
        // addition to what the dialog showed.
        d.Type(nID, "");
        d.Commit(nID, name.strName);
    } else if (name.eHow == Typed) {
        d.Type(nID, name.strName);
    }
    // A failed ASSERT returns from this helper alone; the calling test goes on with its clicks, so
    // look at this failure first when several are reported.
    ASSERT_EQ(d.Text(nID), name.strName);
}

// In the title list, a stored name comes into the field by a double click on its entry.
void EnterInTitleList(CDialogDriver& d, const CName& name) {
    // Has to come before Enter, which for a stored name just compares the field with the expected
    // text.
    if (name.eHow == Stored)
        d.DoubleClickItem(LIST, int(d.Items(LIST).indexOf(name.strName)));
    Enter(d, NAME, name);
}

// GoogleTest builds one fixture for a whole test, so the profile and the captured messages are
// shared by the rows of its loop. Each row therefore rewrites the profile at its start and has to
// leave no message behind at its end.
class TitleNames : public ::testing::Test {
protected:
    // Runs the dialog of template nIDD through run, with fn as its user and inner as the user of
    // each title list it opens.
    int Run(int nIDD, const std::function<int()>& run, const Steps& fn, const Steps& inner = {}) {
        // The hook is entered again for a dialog opened from within fn, so a click on a select
        // button runs inner to its end before fn goes on. It holds references to fn and inner,
        // which is why it must not outlive this call.
        CDialog::SetModalHook([&](CDialog& dlg) {
            CDialogDriver driver(dlg);
            // The dialog under test is matched first. When nIDD is the title list itself, fn plays
            // its user and inner is not consulted.
            if (dlg.GetTemplateId() == nIDD)
                fn(driver);
            else if (dlg.GetTemplateId() == CTitleListDlg::IDD && inner)
                inner(driver);
        });
        // DoModal runs in here, so the steps have been played by the time the result is known.
        const int nResult = run();
        CDialog::SetModalHook({});
        return nResult;
    }
    // Reads through the application's profile, not through the dialog, so the tests see what was
    // really kept. The default "(none)" tells a missing key from one with an empty value.
    QString Value(const QString& strSection, const QString& strKey) {
        return GetAppProfile().GetProfileStringWhole(strSection, strKey, QStringLiteral("(none)"));
    }
    // After a refusal: its message after the beep, the dialog open, the file as it was.
    void ExpectRefused(CDialogDriver& d, const CName& name, const QByteArray& before) {
        // Comparing with a vector of one record also catches a second message box or a missing
        // one.
        EXPECT_EQ(m_capture.m_records,
                  std::vector<CMessageBoxRecord>({{name.strMessage, LoadResString(57344), true}}));
        EXPECT_TRUE(d.IsOpen());
        // Bytes are compared, not values, so a rewrite of the file that kept its meaning would
        // fail as well.
        EXPECT_EQ(m_profile.ReadBytes(), before);
        // Emptied here so that the check at the end of the row speaks for the good name alone.
        m_capture.m_records.clear();
    }

    // The file behind GetAppProfile() while a test runs: the tests prepare it as raw bytes and
    // read it back as values.
    CTempProfile m_profile;
    CMessageCapture m_capture;
};

// True when the name comes back as typed from each place a title name is kept: the value
// "CurTitle", an entry of the stored list, and a section named in the file.
bool RoundTrips(const QString& strName) {
    // A new directory for each name, so no entry or encoding left by an earlier name can affect
    // the result.
    QTemporaryDir dir;
    CProfileStore store(dir.filePath("zarvok.ini"));
    // A write that the store refuses counts as a failed round trip, just like a value that reads
    // back changed.
    if (!store.WriteProfileString("Option", "CurTitle", strName) ||
        store.GetProfileString("Option", "CurTitle", {}) != strName)
        return false;
    // The closing '|' yields an empty last part, which SkipEmptyParts drops. For "a|b" the split
    // gives "Default", "a", "b" instead of two entries, so the name fails here.
    if (!store.WriteProfileString("CurSetting", "Titles", "Default|" + strName + "|") ||
        store.GetProfileStringWhole("CurSetting", "Titles", {}).split('|', Qt::SkipEmptyParts) !=
            QStringList({"Default", strName}))
        return false;
    // Options are kept in a section named after the title, so the name must work as a section
    // header too.
    if (!store.WriteProfileString(strName, "Width", "300") ||
        store.GetProfileString(strName, "Width", {}) != "300")
        return false;
    // Finding the key through the store is not enough: the file itself is read to see the header
    // exactly as written.
    QFile file(store.GetPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // The store writes UTF-8 with a byte order mark or CP932 without one, so the three mark bytes
    // decide how to decode and are cut off first.
    const QString strText =
        bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : Cp932::Decode(bytes);
    // The header has to be a whole line. For the name "a]b]" that line is "[a]b]]", where the last
    // bracket is the closing one.
    return strText.split("\r\n").contains('[' + strName + ']');
}

TEST(TitleNameRule, RefusesExactlyTheNamesThatDoNotReadBackAsTyped) {
    const struct {
        QString strName;
        // The string id of the expected message, or 0 for a name that is taken.
        int nIDS;
    } kRows[] = {
        {"Default", 0},
        {QString(259, u'a'), 0},
        {QString(260, u'a'), IDS_TITLE_NAME_TOO_LONG},
        {QString(129, u'漢') + "a", 0},
        {QString(130, u'漢'), IDS_TITLE_NAME_TOO_LONG},
        {QString(255, u'a') + "😀", 0},
        {QString(256, u'a') + "😀", IDS_TITLE_NAME_TOO_LONG},
        {"a\rb", IDS_TITLE_NAME_BAD_CHAR},
        {"a\nb", IDS_TITLE_NAME_BAD_CHAR},
        {QString("a") + QChar(0) + "b", IDS_TITLE_NAME_BAD_CHAR},
        {QString(QChar(0xD83D)) + "x", IDS_TITLE_NAME_BAD_CHAR},
        {"x" + QString(QChar(0xDE00)), IDS_TITLE_NAME_BAD_CHAR},
        {" a", IDS_TITLE_NAME_BLANKS},
        {"a ", IDS_TITLE_NAME_BLANKS},
        {"\ta", IDS_TITLE_NAME_BLANKS},
        {"a\t", IDS_TITLE_NAME_BLANKS},
        {"a b\tc", 0},
        {"　全角空白　", 0}, // only blanks and tabs are trimmed
        {"a|b", IDS_TITLE_HAS_SEPARATOR},
        {"[a]", 0},
        {"a]b]", 0}, // the name runs to the last ']', which the store writes itself
        {";a", 0},
        {"a=b", 0},
        {"\"a\"", 0},
        {"①㈱～", 0},
        {"¥", 0}, // not Shift-JIS: the file becomes UTF-8
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.strName.toStdString());
        EXPECT_EQ(TitleNameProblem(row.strName), row.nIDS);
        // This works in both directions: a rule that refuses a name the store could keep fails
        // here, and so does one that lets through a name that comes back changed.
        EXPECT_EQ(RoundTrips(row.strName), row.nIDS == 0);
    }
    // An empty name is no problem to the rule, so a caller that needs a name has to test for that
    // itself.
    EXPECT_EQ(TitleNameProblem(QString()), 0) << "left to the caller";
}

TEST_F(TitleNames, TitleListAddRefusesThemAndThenAddsAGoodName) {
    for (const CName& name : kNames) {
        SCOPED_TRACE(name.pszCase);
        m_profile.WriteBytes(name.eHow == Stored ? StoredList() : QByteArray());
        const QByteArray before = m_profile.ReadBytes();
        CTitleListDlg dlg;
        const int nResult = Run(
            CTitleListDlg::IDD, [&] { return dlg.DoModal(); },
            [&](CDialogDriver& d) {
                // The entries before the click, to prove below that a refused name was not added
                // to the list on screen either.
                const QStringList entries = d.Items(LIST);
                EnterInTitleList(d, name);
                d.Click(CTitleListDlg::IDC_TITLE_ADD);
                if (name.strMessage.isEmpty()) {
                    EXPECT_TRUE(m_capture.m_records.empty());
                    EXPECT_TRUE(d.Items(LIST).contains(name.strName));
                } else {
                    ExpectRefused(d, name, before);
                    EXPECT_EQ(d.Items(LIST), entries);
                    d.Type(NAME, kGood);
                    d.Click(CTitleListDlg::IDC_TITLE_ADD);
                }
                // The list reaches the profile with OK; the values are read after DoModal has
                // returned.
                d.Click(IDOK);
            });
        EXPECT_EQ(nResult, IDOK);
        const QString strAdded = name.strMessage.isEmpty() ? name.strName : kGood;
        // Splitting first makes the name match a whole entry and not just a part of a longer one.
        EXPECT_TRUE(Value("CurSetting", "Titles").split('|').contains(strAdded));
        EXPECT_EQ(GetAppProfile().GetLastError(), "");
        EXPECT_TRUE(m_capture.m_records.empty());
    }
}

// Here the name goes from the field straight to OK, without Add. It becomes the dialog's result in
// m_strTitle but does not join the stored list.
TEST_F(TitleNames, TitleListOkRefusesThemAndThenEndsWithAGoodName) {
    for (const CName& name : kNames) {
        SCOPED_TRACE(name.pszCase);
        m_profile.WriteBytes(name.eHow == Stored ? StoredList() : QByteArray());
        const QByteArray before = m_profile.ReadBytes();
        CTitleListDlg dlg;
        const int nResult = Run(
            CTitleListDlg::IDD, [&] { return dlg.DoModal(); },
            [&](CDialogDriver& d) {
                EnterInTitleList(d, name);
                d.Click(IDOK);
                if (!name.strMessage.isEmpty()) {
                    ExpectRefused(d, name, before);
                    d.Type(NAME, kGood);
                    d.Click(IDOK);
                }
            });
        EXPECT_EQ(nResult, IDOK);
        EXPECT_EQ(dlg.m_strTitle, name.strMessage.isEmpty() ? name.strName : kGood);
        // A stored entry with a line break is left out of the list: the store would refuse it.
        EXPECT_EQ(Value("CurSetting", "Titles"), "Default|");
        EXPECT_EQ(GetAppProfile().GetLastError(), "");
        EXPECT_TRUE(m_capture.m_records.empty());
    }
}

TEST_F(TitleNames, OddEvenOkRefusesThemAndThenStoresAGoodName) {
    for (const CName& name : kNames) {
        SCOPED_TRACE(name.pszCase);
        // CurTitle2 holds a valid name in both variants, so the refusal can only come from the odd
        // title, and the other title can be checked for staying as it was.
        m_profile.WriteBytes(name.eHow == Stored
                                 ? QByteArray("[Option]\r\nCurTitle=a\rb\r\nCurTitle2=Home\r\n")
                                 : QByteArray("[Option]\r\nCurTitle2=Home\r\n"));
        const QByteArray before = m_profile.ReadBytes();
        COddEvenDlg dlg;
        const int nResult = Run(
            E::IDD, [&] { return dlg.DoModal(); },
            [&](CDialogDriver& d) {
                Enter(d, E::IDC_ODD_TITLE, name);
                d.Click(IDOK);
                if (!name.strMessage.isEmpty()) {
                    ExpectRefused(d, name, before);
                    // The refusal puts the focus back into the field at fault, so the user can
                    // correct the name at once.
                    EXPECT_EQ(dlg.GetSafeHwnd()->focusWidget(), dlg.GetDlgItem(E::IDC_ODD_TITLE));
                    d.Type(E::IDC_ODD_TITLE, kGood);
                    d.Click(IDOK);
                }
            });
        EXPECT_EQ(nResult, IDOK);
        EXPECT_EQ(Value("Option", "CurTitle"), name.strMessage.isEmpty() ? name.strName : kGood);
        EXPECT_EQ(Value("Option", "CurTitle2"), "Home");
        EXPECT_EQ(GetAppProfile().GetLastError(), "");
        EXPECT_TRUE(m_capture.m_records.empty());
    }
}

// The even title is chosen through a nested title list. A bad name is refused inside that list, so
// the first click brings nothing back and a second click, with a new list, supplies the good name.
// A name that is taken needs one list.
TEST_F(TitleNames, OddEvenSelectionNeverStoresThemAndThenStoresAGoodName) {
    for (const CName& name : kNames) {
        SCOPED_TRACE(name.pszCase);
        m_profile.WriteBytes(name.eHow == Stored ? StoredList() : QByteArray());
        const QByteArray before = m_profile.ReadBytes();
        // Counts the title lists opened in this row, so that the first gets the row's name and a
        // later one the good name.
        int nLists = 0;
        COddEvenDlg dlg;
        const int nResult = Run(
            E::IDD, [&] { return dlg.DoModal(); },
            [&](CDialogDriver& d) {
                d.Click(E::IDC_EVEN_SELECT);
                if (!name.strMessage.isEmpty()) {
                    // The title list refused the name, stayed open and was cancelled.
                    ExpectRefused(d, name, before);
                    EXPECT_EQ(d.Text(E::IDC_EVEN_TITLE), "Default");
                    d.Click(E::IDC_EVEN_SELECT);
                }
                d.Key(Qt::Key_Escape);
            },
            [&](CDialogDriver& list) {
                if (nLists++ == 0)
                    EnterInTitleList(list, name);
                else
                    list.Type(NAME, kGood);
                list.Click(IDOK);
            });
        // Escape cancels the outer dialog, yet the chosen title is in the profile, since choosing
        // it had already stored it.
        EXPECT_EQ(nResult, IDCANCEL);
        // Chosen names are stored at once.
        EXPECT_EQ(Value("Option", "CurTitle2"), name.strMessage.isEmpty() ? name.strName : kGood);
        EXPECT_EQ(GetAppProfile().GetLastError(), "");
        EXPECT_TRUE(m_capture.m_records.empty());
    }
}

// Covers the check that the calling dialog makes itself. The hook is set directly instead of
// through Run, because it must reach into the title list and end it as accepted with a name its
// own OK would have refused.
TEST_F(TitleNames, SelectionsRefuseANameTheListDidNotCheck) {
    // A title list ended without its own OK, as only a program could end it.
    const auto run = [&](int nIDD, const std::function<int()>& fnRun, int nSelect, int nField) {
        const QByteArray before = m_profile.ReadBytes();
        QString strShown;
        CDialog::SetModalHook([&](CDialog& dlg) {
            if (dlg.GetTemplateId() == CTitleListDlg::IDD) {
                // The cast relies on the template id tested just above. The leading blank makes
                // the name one that the rule refuses.
                static_cast<CTitleListDlg&>(dlg).m_strTitle = " Shop";
                dlg.EndDialog(IDOK);
            } else if (dlg.GetTemplateId() == nIDD) {
                CDialogDriver d(dlg);
                d.Click(nSelect);
                // Copied while the dialog is still open; the comparison comes after DoModal has
                // returned.
                strShown = d.Text(nField);
            }
        });
        fnRun();
        CDialog::SetModalHook({});
        EXPECT_EQ(m_capture.m_records,
                  std::vector<CMessageBoxRecord>({{kBlanks, LoadResString(57344), true}}));
        EXPECT_EQ(strShown, "Default");
        EXPECT_EQ(m_profile.ReadBytes(), before);
        // The lambda runs once for each dialog, and the second run expects exactly one record
        // again.
        m_capture.m_records.clear();
    };
    COddEvenDlg oddEven;
    run(
        E::IDD, [&] { return oddEven.DoModal(); }, E::IDC_ODD_SELECT, E::IDC_ODD_TITLE);
    COptionsDlg options;
    run(
        O::IDD, [&] { return options.DoModal(); }, O::IDC_OPT_SELECT_SETTING, O::IDC_OPT_SETTING);
}

TEST_F(TitleNames, OptionsOkRefusesThemAndThenStoresAGoodName) {
    for (const CName& name : kNames) {
        SCOPED_TRACE(name.pszCase);
        // This dialog takes its title from CurTitle, so the name with the line break is planted
        // there and not in the title list.
        m_profile.WriteBytes(name.eHow == Stored ? QByteArray("[Option]\r\nCurTitle=a\rb\r\n")
                                                 : QByteArray());
        const QByteArray before = m_profile.ReadBytes();
        COptionsDlg dlg;
        const int nResult = Run(
            O::IDD, [&] { return dlg.DoModal(); },
            [&](CDialogDriver& d) {
                Enter(d, O::IDC_OPT_SETTING, name);
                d.Click(IDOK);
                if (!name.strMessage.isEmpty()) {
                    ExpectRefused(d, name, before);
                    EXPECT_EQ(dlg.GetSafeHwnd()->focusWidget(), dlg.GetDlgItem(O::IDC_OPT_SETTING));
                    d.Type(O::IDC_OPT_SETTING, kGood);
                    d.Click(IDOK);
                }
            });
        EXPECT_EQ(nResult, IDOK);
        const QString strTitle = name.strMessage.isEmpty() ? name.strName : kGood;
        EXPECT_EQ(Value("Option", "CurTitle"), strTitle);
        // OK also writes the settings into a section named after the title, so an accepted name
        // must serve both as a value and as a section name.
        EXPECT_EQ(Value(strTitle, "Width"), "358");
        EXPECT_EQ(GetAppProfile().GetLastError(), "");
        EXPECT_TRUE(m_capture.m_records.empty());
    }
}

} // namespace

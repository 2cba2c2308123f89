/*
 * Tests the title list dialog by running it modally over a temporary profile, with a callback that
 * plays the user. Store puts a '|'-separated list into the profile, Run opens the dialog on it,
 * and Stored and Texts read back what was written and which messages came up. Adding and deleting
 * change the list inside the dialog, and OK writes it back, so leaving without OK keeps the stored
 * list as it was. Names are matched without regard to case and shown sorted, with a default entry
 * put in on opening.
 */
#include "DialogDriver.h"

#include "TempProfile.h"
#include "dialogs/TitleListDlg.h"
#include "platform/ListBox.h"
#include "settings/ProfileStore.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

enum { NAME = CTitleListDlg::IDC_TITLE_NAME, LIST = CTitleListDlg::IDC_TITLE_LIST };
enum { ADD = CTitleListDlg::IDC_TITLE_ADD, DEL = CTitleListDlg::IDC_TITLE_DELETE };

// The messages are compared whole, so a change of wording in the dialog has to be made here too.
const QString kRegistered = QStringLiteral("既に登録されています。");
const QString kNotSelected = QStringLiteral("リストボックス内の項目が選択されていないみたいです。");
const QString kNoTitle = QStringLiteral("タイトルが指定されていません");
const QString kSeparator =
    QStringLiteral("タイトル名に「|」は使えません。「|」はタイトル一覧の区切りです。");

// Rows of a table test share the profile and the captured messages unless the loop resets them, so
// the order of the rows can matter.
class TitleListDialog : public ::testing::Test {
protected:
    // Runs a fresh dialog over the stored list with fn as the user.
    int Run(const std::function<void(CDialogDriver&)>& fn, CTitleListDlg* pDlg = nullptr) {
        CTitleListDlg dlg;
        // A test that sets members beforehand or reads m_strTitle afterwards passes its own
        // dialog; the local one is gone on return.
        CTitleListDlg& d = pDlg ? *pDlg : dlg;
        // When fn leaves the dialog open, the result is IDCANCEL, as OkNeedsAName expects.
        return RunModal(d, fn);
    }
    void Store(const QString& strList) { m_profile.Set("CurSetting", "Titles", strList); }
    std::optional<QString> Stored(const QString& strSection = "CurSetting",
                                  const QString& strKey = "Titles") {
        // Keeps a key that was not written apart from one holding an empty string; with the empty
        // default below, both would read the same.
        if (!GetAppProfile().HasKey(strSection, strKey))
            return std::nullopt;
        return GetAppProfile().GetProfileString(strSection, strKey, {});
    }
    QStringList Texts() const {
        QStringList texts;
        for (const CMessageBoxRecord& record : m_capture.m_records) {
            // A test that compares texts thereby also demands that the boxes beeped.
            EXPECT_TRUE(record.bBeep) << record.strText.toStdString();
            texts << record.strText;
        }
        return texts;
    }

    CTempProfile m_profile;
    CMessageCapture m_capture;
};

TEST_F(TitleListDialog, OpensWithDefaultAndEachStoredNameOnce) {
    // Empty pieces are dropped, and of names that differ in case one is kept: "default|x|Ｘ|X|"
    // gives "Default", which is there in its own spelling, then "x" and the full-width "Ｘ", which
    // counts as another name, while "X" repeats "x".
    const struct {
        std::optional<QString> stored;
        QStringList entries;
    } kRows[] = {
        {std::nullopt, {"Default"}},
        {"Default|abc|ABC||", {"abc", "Default"}},
        {"||Home||shop|", {"Default", "Home", "shop"}},
        {"default|x|Ｘ|X|", {"Default", "x", "Ｘ"}},
        {"abc|", {"abc", "Default"}}, // Default comes back after it was removed
        {"b|a", {"a", "b", "Default"}},
        {"氏名|", {"Default", "氏名"}},
    };
    // The profile is not emptied between rows, so the row with no stored list has to come first.
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.stored.value_or("(absent)").toStdString());
        if (row.stored)
            Store(*row.stored);
        Run([&](CDialogDriver& d) {
            EXPECT_EQ(d.Items(LIST), row.entries);
            EXPECT_EQ(d.CurSel(LIST), LB_ERR);
            EXPECT_EQ(d.Text(NAME), "Default");
        });
    }
    EXPECT_TRUE(m_capture.m_records.empty());
}

// A name handed in wins over the stored CurTitle, which in turn wins over "Default".
TEST_F(TitleListDialog, NameFieldKeepsTheNameHandedIn) {
    const struct {
        QString strHanded;
        std::optional<QString> curTitle; // "CurSetting" / "CurTitle"
        QString strShown;
    } kRows[] = {
        {"", std::nullopt, "Default"},
        {"", "Shop", "Shop"},
        {"Home", "Shop", "Home"},
    };
    // CurTitle stays in the profile once set, so the row without it comes first.
    for (const auto& row : kRows) {
        if (row.curTitle)
            m_profile.Set("CurSetting", "CurTitle", *row.curTitle);
        CTitleListDlg dlg;
        dlg.m_strTitle = row.strHanded;
        Run([&](CDialogDriver& d) { EXPECT_EQ(d.Text(NAME), row.strShown); }, &dlg);
    }
}

TEST_F(TitleListDialog, LongStoredListIsReadAndStoredWhole) {
    QString strList = "Default|";
    QStringList names = {"Default"};
    for (int i = 0; i < 60; ++i) {
        // Padding to two digits makes the order of building the sorted order too; unpadded,
        // "タイトル10" would sort before "タイトル2" and names would not match the list.
        names << QStringLiteral("タイトル%1").arg(i, 2, 10, QChar('0'));
        strList += names.back() + '|';
    }
    // Keeps the list long enough for the test to mean something: a name takes 12 bytes of kana, 2
    // digits and a '|', so 60 of them and "Default|" make 908 bytes against the 518 asked for.
    ASSERT_GT(strList.toUtf8().size(), 259 * 2);
    Store(strList);
    CTitleListDlg dlg;
    EXPECT_EQ(Run(
                  [&](CDialogDriver& d) {
                      EXPECT_EQ(d.Items(LIST), names);
                      // OK writes the list back, so the second dialog below reads what this one
                      // stored and not the string from Store.
                      d.Click(IDOK);
                  },
                  &dlg),
              IDOK);
    // Stored cut or read cut, the list would come back shorter.
    CTitleListDlg again;
    Run([&](CDialogDriver& d) { EXPECT_EQ(d.Items(LIST), names); }, &again);
}

// A refused name leaves the list, the typed text and the dialog as they were. The full-width
// "Ｄｅｆａｕｌｔ" is accepted, since it differs from "Default" in more than case.
TEST_F(TitleListDialog, AddRefusesDuplicatesAndSeparators) {
    const struct {
        QString strTyped;
        QStringList entries;
        QStringList messages;
    } kRows[] = {
        {"Home", {"Default", "Home"}, {}},
        {"default", {"Default"}, {kRegistered}},
        {"DEFAULT", {"Default"}, {kRegistered}},
        {"a|b", {"Default"}, {kSeparator}},
        {"|", {"Default"}, {kSeparator}},
        {"Ｄｅｆａｕｌｔ", {"Default", "Ｄｅｆａｕｌｔ"}, {}},
    };
    // No row clicks OK, so an added "Home" is not stored and the next row starts again from
    // "Default" alone.
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.strTyped.toStdString());
        m_capture.m_records.clear();
        Run([&](CDialogDriver& d) {
            d.Type(NAME, row.strTyped);
            d.Click(ADD);
            EXPECT_EQ(d.Items(LIST), row.entries);
            EXPECT_EQ(d.Text(NAME), row.strTyped);
            EXPECT_TRUE(d.IsOpen());
        });
        EXPECT_EQ(Texts(), row.messages);
    }
}

// An entry added in the same run already counts as registered, although it is not stored yet.
TEST_F(TitleListDialog, AddTwiceComplainsTheSecondTime) {
    Run([&](CDialogDriver& d) {
        d.Type(NAME, "Home");
        d.Click(ADD);
        d.Type(NAME, "home");
        d.Click(ADD);
        EXPECT_EQ(d.Items(LIST), QStringList({"Default", "Home"}));
    });
    EXPECT_EQ(Texts(), QStringList{kRegistered});
}

// With "Home|Shop|" stored the list is Default, Home, Shop, so index 1 is Home. A selection wins
// over the name: Home goes while the field still says "Shop". Without one, "shop" removes Shop and
// the field is cleared.
TEST_F(TitleListDialog, DeleteTakesTheSelectionElseTheNamedEntry) {
    const struct {
        const char* pszCase;
        int nSelect; // entry clicked first, or -1
        QString strName;
        QStringList entries;
        QString strNameAfter;
        QStringList messages;
    } kRows[] = {
        {"selection", 1, "Shop", {"Default", "Shop"}, "Shop", {}},
        {"named entry", -1, "shop", {"Default", "Home"}, "", {}},
        {"neither", -1, "Nope", {"Default", "Home", "Shop"}, "Nope", {kNotSelected}},
        {"neither, empty", -1, "", {"Default", "Home", "Shop"}, "", {kNotSelected}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        m_capture.m_records.clear();
        Store("Home|Shop|");
        Run([&](CDialogDriver& d) {
            d.Type(NAME, row.strName);
            if (row.nSelect >= 0)
                d.ClickItem(LIST, row.nSelect);
            d.Click(DEL);
            EXPECT_EQ(d.Items(LIST), row.entries);
            EXPECT_EQ(d.Text(NAME), row.strNameAfter);
            EXPECT_EQ(d.CurSel(LIST), LB_ERR);
        });
        EXPECT_EQ(Texts(), row.messages);
    }
}

TEST_F(TitleListDialog, DoubleClickTakesTheEntryIntoTheField) {
    Store("Home|Shop|");
    CTitleListDlg dlg;
    EXPECT_EQ(Run(
                  [&](CDialogDriver& d) {
                      // Index 2 is "Shop", because "Default" was put in ahead of the two stored
                      // names.
                      d.DoubleClickItem(LIST, 2);
                      EXPECT_EQ(d.Text(NAME), "Shop");
                      EXPECT_TRUE(d.IsOpen());
                      d.Key(Qt::Key_Return);
                  },
                  &dlg),
              IDOK);
    EXPECT_EQ(dlg.m_strTitle, "Shop");
}

TEST_F(TitleListDialog, OkNeedsAName) {
    EXPECT_EQ(Run([&](CDialogDriver& d) {
                  d.Type(NAME, "");
                  d.Click(IDOK);
                  EXPECT_TRUE(d.IsOpen());
              }),
              IDCANCEL);
    EXPECT_EQ(Texts(), QStringList{kNoTitle});
    // The key is still absent, so the refused OK did not write the list either.
    EXPECT_EQ(Stored(), std::nullopt);
}

// The name returned need not be in the list: "New" comes back in m_strTitle while the stored list
// stays "Default|". Added names are stored sorted, with a '|' after the last one too.
TEST_F(TitleListDialog, OkStoresTheListAndReturnsTheName) {
    const struct {
        const char* pszCase;
        std::function<void(CDialogDriver&)> fn;
        QString strName;
        QString strStored;
    } kRows[] = {
        {"name not in the list", [](CDialogDriver& d) { d.Type(NAME, "New"); }, "New", "Default|"},
        {"added names",
         [](CDialogDriver& d) {
             d.Type(NAME, "zz");
             d.Click(ADD);
             d.Type(NAME, "Abc");
             d.Click(ADD);
         },
         "Abc", "Abc|Default|zz|"},
        {"Default removed",
         [](CDialogDriver& d) {
             d.Type(NAME, "Home");
             d.Click(ADD);
             d.Type(NAME, "Default");
             d.Click(DEL);
             // Deleting by name cleared the field, and OK refuses an empty one, so a name is typed
             // again.
             d.Type(NAME, "Home");
         },
         "Home", "Home|"},
        {"name holding brackets", [](CDialogDriver& d) { d.Type(NAME, "[a]b]"); }, "[a]b]",
         "Default|"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        // OK stores the list, so without this the names of one row, such as "zz", would turn up in
        // the next.
        m_profile.WriteBytes({});
        CTitleListDlg dlg;
        EXPECT_EQ(Run(
                      [&](CDialogDriver& d) {
                          row.fn(d);
                          d.Click(IDOK);
                      },
                      &dlg),
                  IDOK);
        EXPECT_EQ(dlg.m_strTitle, row.strName);
        EXPECT_EQ(Stored(), row.strStored);
    }
    EXPECT_TRUE(m_capture.m_records.empty());
}

TEST_F(TitleListDialog, CancelLosesAdditionsAndRemovals) {
    Store("Home|");
    CTitleListDlg dlg;
    dlg.m_strTitle = "Home";
    EXPECT_EQ(Run(
                  [&](CDialogDriver& d) {
                      // Nothing is selected, so this removes "Home" through the name handed in
                      // above; an OK at the end would have stored "Default|Shop|".
                      d.Click(DEL);
                      d.Type(NAME, "Shop");
                      d.Click(ADD);
                      d.Key(Qt::Key_Escape);
                  },
                  &dlg),
              IDCANCEL);
    EXPECT_EQ(Stored(), "Home|");
}

// With these parameters the added entry is "Option" instead of "Default", and the name comes from
// CurTitle in the section "Option".
TEST_F(TitleListDialog, OptionsParametersHeadTheListWithOption) {
    const struct {
        std::optional<QString> curTitle; // "Option" / "CurTitle"
        QString strShown;
    } kRows[] = {{std::nullopt, "Option"}, {"Shop", "Shop"}};
    for (const auto& row : kRows) {
        m_profile.WriteBytes({});
        Store("Home|");
        if (row.curTitle)
            m_profile.Set("Option", "CurTitle", *row.curTitle);
        CTitleListDlg dlg;
        dlg.m_strSection = "Option";
        dlg.m_strKey = "CurSetting";
        EXPECT_EQ(Run(
                      [&](CDialogDriver& d) {
                          // "Home" comes from "CurSetting" / "Titles", as nothing is stored yet
                          // under the section and key set above.
                          EXPECT_EQ(d.Items(LIST), QStringList({"Home", "Option"}));
                          EXPECT_EQ(d.Text(NAME), row.strShown);
                          d.Type(NAME, "Zed");
                          d.Click(ADD);
                          d.Click(IDOK);
                      },
                      &dlg),
                  IDOK);
        EXPECT_EQ(dlg.m_strTitle, "Zed");
        EXPECT_EQ(Stored("Option", "CurSetting"), "Home|Option|Zed|");
        // The result went to "Option" / "CurSetting", and the list it was read from must stay
        // untouched.
        EXPECT_EQ(Stored(), "Home|");
    }
}

} // namespace

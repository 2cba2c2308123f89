/*
 * Drives the dialog that pairs a title for the odd columns of the sheet with one for the even
 * columns, and checks the names it shows, what reaches the profile and what the view then paints.
 * Scripted steps stand in for the user: a modal hook hands them the dialog as it opens, and a
 * second script serves the title list opened from inside the first. Results are read back from the
 * profile under "Option" and from the text records of a traced paint. Hooks and profile are shared
 * between steps, so they are set before a dialog opens and reset afterwards.
 */
#include "DialogDriver.h"

#include "TempProfile.h"
#include "dialogs/OddEvenDlg.h"
#include "dialogs/TitleListDlg.h"
#include "gdi/TraceDC.h"
#include "settings/ProfileStore.h"
#include "view/EditorHooks.h"
#include "view/ZarvokView.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <optional>

namespace {

using E = COddEvenDlg;
using Steps = std::function<void(CDialogDriver&)>;
enum { NAME = CTitleListDlg::IDC_TITLE_NAME };

class OddEvenDialog : public ::testing::Test {
protected:
    // The hook is what Run calls directly and what lets the view's own command reach the dialog.
    // It is global to the program, so the destructor puts back an empty set for the next test.
    OddEvenDialog() {
        CEditorHooks hooks;
        hooks.fnRunSpecial = RunSpecialDialog;
        SetEditorHooks(hooks);
    }
    ~OddEvenDialog() override { SetEditorHooks({}); }

    // Runs the dialog as the view does, with fn as its user and inner as the user of each
    // title list it opens.
    int Run(const Steps& fn, const Steps& inner = {}) {
        // Counts openings of the outer dialog alone, so title lists opened along the way leave the
        // expected total at 1.
        int nOpened = 0;
        // Called for the title list as well, while fn is still inside the click that opened it;
        // the template id tells the two apart.
        CDialog::SetModalHook([&](CDialog& dlg) {
            CDialogDriver driver(dlg);
            if (dlg.GetTemplateId() == E::IDD) {
                ++nOpened;
                EXPECT_EQ(dlg.GetSafeHwnd()->windowTitle(), "特別指定");
                fn(driver);
            } else if (dlg.GetTemplateId() == CTitleListDlg::IDD && inner) {
                inner(driver);
            }
        });
        const int nResult = GetEditorHooks().fnRunSpecial(&m_view);
        // The hook holds references to fn, inner and a local counter, so it must be gone before
        // this method returns.
        CDialog::SetModalHook({});
        EXPECT_EQ(nOpened, 1);
        return nResult;
    }
    // A missing key gives nullopt, which keeps "never stored" distinct from a stored empty name.
    std::optional<QString> Value(const QString& strKey) {
        if (!GetAppProfile().HasKey("Option", strKey))
            return std::nullopt;
        return GetAppProfile().GetProfileString("Option", strKey, {});
    }
    // The 氏名1 text of each card of one screen paint, row by row.
    QStringList Cards() {
        // The trace is one JSON record per line. An empty piece after the last newline parses to
        // an empty object, has no "op" and is passed over. Texts come back in drawing order, so a
        // test that sets only 氏名1 gets one entry per card.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CTraceDC dc(&buffer, CRect(0, 0, 826, -1169));
        m_view.OnPrepareDC(&dc);
        m_view.OnDraw(&dc);
        QStringList texts;
        for (const QByteArray& line : buffer.data().split('\n')) {
            const QJsonObject record = QJsonDocument::fromJson(line).object();
            if (record["op"] == "text")
                texts << record["text"].toString();
        }
        return texts;
    }

    // Members are built in this order and destroyed in reverse, so the temporary profile is there
    // for the view's whole life.
    CTempProfile m_profile;
    CMessageCapture m_capture;
    CZarvokView m_view;
};

TEST_F(OddEvenDialog, OpensWithTheCurrentAndTheSecondTitle) {
    // A missing second title falls back to the first, so "Shop" alone shows Shop twice. A second
    // title stored as empty is not missing and shows as empty.
    const struct {
        std::optional<QString> curTitle;
        std::optional<QString> curTitle2;
        QString strOdd;
        QString strEven;
    } kRows[] = {
        {std::nullopt, std::nullopt, "Default", "Default"},
        {"Shop", std::nullopt, "Shop", "Shop"},
        {std::nullopt, "Home", "Default", "Home"},
        {"Shop", "Home", "Shop", "Home"},
        {"Shop", "", "Shop", ""},
    };
    for (const auto& row : kRows) {
        // Starts each row from an empty profile, or a key set by the row before would hide the
        // missing-key cases.
        m_profile.WriteBytes({});
        if (row.curTitle)
            m_profile.Set("Option", "CurTitle", *row.curTitle);
        if (row.curTitle2)
            m_profile.Set("Option", "CurTitle2", *row.curTitle2);
        const QByteArray before = m_profile.ReadBytes();
        EXPECT_EQ(Run([&](CDialogDriver& d) {
                      EXPECT_EQ(d.Text(E::IDC_ODD_TITLE), row.strOdd);
                      EXPECT_EQ(d.Text(E::IDC_EVEN_TITLE), row.strEven);
                      d.Key(Qt::Key_Escape);
                  }),
                  IDCANCEL);
        // Comparing whole bytes shows that Escape stored neither the defaults nor anything else.
        EXPECT_EQ(m_profile.ReadBytes(), before);
    }
}

TEST_F(OddEvenDialog, OkStoresBothNames) {
    const struct {
        QString strOdd; // typed, or untouched when null
        QString strEven;
        QString strStoredOdd;
        QString strStoredEven;
    } kRows[] = {
        {{}, {}, "Default", "Default"},
        {{}, "Home", "Default", "Home"},
        {"店舗", "Shop", "店舗", "Shop"},
        {"Same", "Same", "Same", "Same"},
    };
    for (const auto& row : kRows) {
        m_profile.WriteBytes({});
        EXPECT_EQ(Run([&](CDialogDriver& d) {
                      // Null and empty differ here: {} leaves the field as it opened, while ""
                      // would be typed in. An untouched field is still stored by OK, as "Default"
                      // in the first row.
                      if (!row.strOdd.isNull())
                          d.Type(E::IDC_ODD_TITLE, row.strOdd);
                      if (!row.strEven.isNull())
                          d.Type(E::IDC_EVEN_TITLE, row.strEven);
                      d.Click(IDOK);
                  }),
                  IDOK);
        EXPECT_EQ(Value("CurTitle"), row.strStoredOdd);
        EXPECT_EQ(Value("CurTitle2"), row.strStoredEven);
    }
    EXPECT_TRUE(m_capture.m_records.empty());
}

TEST_F(OddEvenDialog, OkWithAnEmptyFieldStaysOpenSilently) {
    const struct {
        QString strOdd;
        QString strEven;
    } kRows[] = {{"", "Home"}, {"Shop", ""}, {"", ""}};
    for (const auto& row : kRows) {
        m_profile.WriteBytes({});
        m_profile.Set("Option", "CurTitle", "Old");
        const QByteArray before = m_profile.ReadBytes();
        EXPECT_EQ(Run([&](CDialogDriver& d) {
                      d.Type(E::IDC_ODD_TITLE, row.strOdd);
                      d.Type(E::IDC_EVEN_TITLE, row.strEven);
                      d.Click(IDOK);
                      EXPECT_TRUE(d.IsOpen());
                      d.Key(Qt::Key_Return);
                      EXPECT_TRUE(d.IsOpen());
                  }),
                  IDCANCEL);
        // With "Shop" and an empty even field, this also catches a half store, where the good name
        // is written before the other is refused.
        EXPECT_EQ(m_profile.ReadBytes(), before);
    }
    EXPECT_TRUE(m_capture.m_records.empty());
}

TEST_F(OddEvenDialog, ChosenNameIsStoredAtOnceAndKeptAfterCancel) {
    const struct {
        int nButton;
        int nField;
        QString strKey;
        QString strOtherKey;
    } kRows[] = {
        {E::IDC_ODD_SELECT, E::IDC_ODD_TITLE, "CurTitle", "CurTitle2"},
        {E::IDC_EVEN_SELECT, E::IDC_EVEN_TITLE, "CurTitle2", "CurTitle"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.strKey.toStdString());
        m_profile.WriteBytes({});
        // Picks the ending of each list visit: 0 on the first gives IDCANCEL, 1 on the second
        // gives IDOK.
        int nList = 0;
        EXPECT_EQ(Run(
                      [&](CDialogDriver& d) {
                          d.Type(E::IDC_ODD_TITLE, "OddTyped");
                          d.Type(E::IDC_EVEN_TITLE, "EvenTyped");
                          d.Click(row.nButton); // the list is cancelled
                          EXPECT_EQ(Value(row.strKey), std::nullopt);
                          d.Click(row.nButton);
                          EXPECT_EQ(d.Text(row.nField), "Chosen");
                          // Read while the outer dialog is still open, so the store cannot have
                          // come from its closing.
                          EXPECT_EQ(Value(row.strKey), "Chosen");
                          // The other field keeps what was typed, unstored.
                          EXPECT_EQ(d.Text(row.nField == E::IDC_ODD_TITLE ? E::IDC_EVEN_TITLE
                                                                          : E::IDC_ODD_TITLE),
                                    row.nField == E::IDC_ODD_TITLE ? "EvenTyped" : "OddTyped");
                          d.Click(IDCANCEL);
                      },
                      [&](CDialogDriver& t) {
                          // The list starts at the field's name.
                          EXPECT_EQ(t.Text(NAME),
                                    row.nField == E::IDC_ODD_TITLE ? "OddTyped" : "EvenTyped");
                          t.Type(NAME, "Chosen");
                          t.Click(nList++ == 0 ? IDCANCEL : IDOK);
                      }),
                  IDCANCEL);
        EXPECT_EQ(nList, 2);
        EXPECT_EQ(Value(row.strKey), "Chosen");
        EXPECT_EQ(Value(row.strOtherKey), std::nullopt);
    }
}

TEST_F(OddEvenDialog, SheetShowsTheSecondTitleInTheEvenColumns) {
    m_profile.Set("Option", "Column", "5");
    m_profile.Set("Option", "Line", "2");
    // Each title's 氏名1 is its own name, so a card's text tells which title drew it.
    for (const char* pszTitle : {"A", "B", "Default"})
        m_profile.Set(pszTitle, "氏名1", pszTitle);
    // Five columns by two lines. The odd width matters: the second line begins with A again, which
    // shows that the column decides, not the running card number, which would put B there.
    const QStringList kAlternating = {"A", "B", "A", "B", "A", "A", "B", "A", "B", "A"};
    // Declared outside the table because the inner steps count in it by reference: the first list
    // visited gets "A", the second "B".
    int nList = 0;
    const struct {
        const char* pszCase;
        Steps fn;
        Steps inner;
        QStringList cards;
    } kRows[] = {
        {"typed, OK",
         [](CDialogDriver& d) {
             d.Type(E::IDC_ODD_TITLE, "A");
             d.Type(E::IDC_EVEN_TITLE, "B");
             d.Click(IDOK);
         },
         {},
         kAlternating},
        {"chosen, then Cancel",
         [](CDialogDriver& d) {
             d.Click(E::IDC_ODD_SELECT);
             d.Click(E::IDC_EVEN_SELECT);
             d.Click(IDCANCEL);
         },
         [&](CDialogDriver& t) {
             t.Type(NAME, nList++ == 0 ? "A" : "B");
             t.Click(IDOK);
         },
         kAlternating},
        {"both the same",
         [](CDialogDriver& d) {
             d.Type(E::IDC_ODD_TITLE, "B");
             d.Type(E::IDC_EVEN_TITLE, "B");
             d.Click(IDOK);
         },
         {},
         QStringList(10, "B")},
        {"typed, then Cancel",
         [](CDialogDriver& d) {
             d.Type(E::IDC_ODD_TITLE, "A");
             d.Type(E::IDC_EVEN_TITLE, "A");
             d.Click(IDCANCEL);
         },
         {},
         QStringList(10, "Default")},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        m_profile.Set("Option", "CurTitle", "Default");
        m_profile.Set("Option", "CurTitle2", "Default");
        // Confirms the starting sheet, so that a different result below must come from this row's
        // steps.
        ASSERT_EQ(Cards(), QStringList(10, "Default"));
        Run(row.fn, row.inner);
        EXPECT_EQ(Cards(), row.cards);
    }
}

TEST_F(OddEvenDialog, ViewRepaintsAfterOkAndAfterCancel) {
    int nUpdates = 0;
    m_view.SetUpdateAllViews([&] { ++nUpdates; });
    const Steps kEnds[] = {
        [](CDialogDriver& d) { d.Click(IDOK); },
        [](CDialogDriver& d) { d.Click(IDCANCEL); },
    };
    for (const Steps& fnEnd : kEnds) {
        nUpdates = 0;
        int nOpened = 0;
        CDialog::SetModalHook([&](CDialog& dlg) {
            CDialogDriver driver(dlg);
            ++nOpened;
            fnEnd(driver);
        });
        // Goes through the view's command instead of Run, because the repaint is expected from the
        // view once the dialog has closed.
        m_view.OnSpecial();
        CDialog::SetModalHook({});
        EXPECT_EQ(nOpened, 1);
        // Cancel needs the repaint too: a name chosen from the title list is already stored by
        // then and changes the sheet.
        EXPECT_EQ(nUpdates, 1);
    }
}

} // namespace

/*
 * Checks how the decoration line dialog reads, shows and stores one numbered line of a title. Each
 * test prepares a temporary profile, opens the dialog with m_nLine set, acts as its user through a
 * CDialogDriver, and then reads the keys back from the profile. The fixture also counts the view's
 * update calls, because only the update button may cause a repaint while the dialog is open.
 * Values are compared as text throughout, since the dialog neither checks nor converts what is
 * typed.
 */
#include "DialogDriver.h"

#include "TempProfile.h"
#include "dialogs/DecoLineDlg.h"
#include "settings/ProfileStore.h"
#include "view/ZarvokView.h"

#include <QScreen>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

using D = CDecoLineDlg;
const int kFields[] = {D::IDC_LINE_START_X, D::IDC_LINE_START_Y, D::IDC_LINE_END_X,
                       D::IDC_LINE_END_Y, D::IDC_LINE_WIDTH};
const char* const kSuffixes[] = {"sx", "sy", "ex", "ey", "Width"};

class DecoLineDialog : public ::testing::Test {
protected:
    DecoLineDialog() {
        // Stands in for the repaint of all views, so a test can count the requests.
        m_view.SetUpdateAllViews([this] { ++m_nUpdates; });
    }
    // Opens the dialog for line nLine and returns the DoModal result. The dialog is gone
    // afterwards, so tests that read its members or set more than the line number build their own
    // and call RunModal.
    int Run(int nLine, const std::function<void(CDialogDriver&)>& fn) {
        CDecoLineDlg dlg(&m_view);
        dlg.m_nLine = short(nLine);
        return RunModal(dlg, fn);
    }
    // The five stored values of a line; nullopt for a missing key.
    std::vector<std::optional<QString>> Line(const QString& strTitle, int nLine) {
        std::vector<std::optional<QString>> values;
        for (const char* pszSuffix : kSuffixes) {
            const QString strKey = QStringLiteral("Line%1%2").arg(nLine).arg(pszSuffix);
            // HasKey is asked first because the string alone cannot tell a missing key from one
            // stored with an empty value.
            if (GetAppProfile().HasKey(strTitle, strKey))
                values.push_back(GetAppProfile().GetProfileString(strTitle, strKey, {}));
            else
                values.push_back(std::nullopt);
        }
        return values;
    }
    static QStringList Shown(CDialogDriver& d) {
        QStringList texts;
        for (int nID : kFields)
            texts << d.Text(nID);
        return texts;
    }
    // texts needs one entry for each of kFields, in that order.
    static void TypeAll(CDialogDriver& d, const QStringList& texts) {
        for (size_t i = 0; i < std::size(kFields); ++i)
            d.Type(kFields[i], texts[qsizetype(i)]);
    }

    CTempProfile m_profile;
    CMessageCapture m_capture;
    CZarvokView m_view;
    int m_nUpdates = 0;
    // What Line returns when a title has none of the line's five keys.
    const std::vector<std::optional<QString>> kNone{5, std::nullopt};
};

// Defaults fill in key by key: in the last row only Line3sx is stored, so the fields read 5, 0, 0,
// 0 and 1. The row before it shows that a line of "Default" is no fallback for another current
// title. A value that is no number, such as "x4", is shown as stored.
TEST_F(DecoLineDialog, OpensWithTheCurrentTitlesLineOrDefaults) {
    const struct {
        const char* pszCase;
        std::optional<QString> curTitle;
        std::map<QString, QString> stored; // "section/key" -> value
        int nLine;
        QStringList shown;
    } kRows[] = {
        {"nothing stored", std::nullopt, {}, 2, {"0", "0", "0", "0", "1"}},
        {"stored line",
         "Shop",
         {{"Shop/Line1sx", "10"},
          {"Shop/Line1sy", "20"},
          {"Shop/Line1ex", "300"},
          {"Shop/Line1ey", "x4"},
          {"Shop/Line1Width", ""},
          {"Shop/Line2sx", "99"}},
         1,
         {"10", "20", "300", "x4", ""}},
        {"other title's line", "Shop", {{"Default/Line3sx", "5"}}, 3, {"0", "0", "0", "0", "1"}},
        {"Default", std::nullopt, {{"Default/Line3sx", "5"}}, 3, {"5", "0", "0", "0", "1"}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        // Each row starts from an empty profile, so keys of the row before cannot show through.
        m_profile.WriteBytes({});
        if (row.curTitle)
            m_profile.Set("Option", "CurTitle", *row.curTitle);
        // Splits "Shop/Line1sx" at the slash into the section "Shop" and the key "Line1sx".
        for (const auto& [strWhere, strValue] : row.stored)
            m_profile.Set(strWhere.section('/', 0, 0), strWhere.section('/', 1), strValue);
        const QByteArray before = m_profile.ReadBytes();
        CDecoLineDlg dlg(&m_view);
        dlg.m_nLine = short(row.nLine);
        // The callback leaves the dialog open, and such a run ends as a Cancel.
        RunModal(dlg, [&](CDialogDriver& d) {
            EXPECT_EQ(Shown(d), row.shown);
            EXPECT_TRUE(d.Checked(D::IDC_LINE_STRAIGHT));
            const QWidget* pWnd = dlg.GetSafeHwnd();
            // The dialog opens in the top right corner of its screen, measured with its frame.
            EXPECT_EQ(pWnd->frameGeometry().right(), pWnd->screen()->geometry().right());
            EXPECT_EQ(pWnd->frameGeometry().top(), 0);
        });
        // m_strTitle names the title the values came from, "Default" when no current title is
        // stored.
        EXPECT_EQ(dlg.m_strTitle, row.curTitle.value_or("Default"));
        EXPECT_EQ(m_profile.ReadBytes(), before); // Cancel writes nothing
    }
    EXPECT_EQ(m_nUpdates, 0);
}

// Spaces, quote marks, letters and full-width digits must all come back unchanged, so the dialog
// may not trim or parse a field.
TEST_F(DecoLineDialog, OkStoresTheFiveValuesAsTyped) {
    const struct {
        QStringList typed;
    } kRows[] = {
        {{"", "abc", "-5", "１２", "7"}},
        {{"0", "0", "0", "0", "1"}},
        {{" 1", "2 ", "\"3\"", "４", "1/100"}},
    };
    for (const auto& row : kRows) {
        m_profile.WriteBytes({});
        EXPECT_EQ(Run(2,
                      [&](CDialogDriver& d) {
                          TypeAll(d, row.typed);
                          d.Click(IDOK);
                      }),
                  IDOK);
        // Every wanted entry holds a value, so an edit left empty must still produce a key.
        std::vector<std::optional<QString>> want;
        for (const QString& str : row.typed)
            want.push_back(str);
        EXPECT_EQ(Line("Default", 2), want);
        // OK writes the five fields and leaves the colour key alone; only the colour button stores
        // that one.
        EXPECT_EQ(m_profile.Get("Default", "Line2Col"), std::nullopt);
    }
    // Untouched defaults are stored too.
    m_profile.WriteBytes({});
    // Return in the focused control acts as OK.
    EXPECT_EQ(Run(3, [](CDialogDriver& d) { d.Key(Qt::Key_Return); }), IDOK);
    EXPECT_EQ(Line("Default", 3), (std::vector<std::optional<QString>>{"0", "0", "0", "0", "1"}));
    EXPECT_EQ(m_nUpdates, 0); // repainting afterwards is the caller's part
}

TEST_F(DecoLineDialog, FieldChangesStoreNothing) {
    EXPECT_EQ(Run(1, [&](CDialogDriver& d) { TypeAll(d, {"1", "2", "3", "4", "5"}); }), IDCANCEL);
    EXPECT_EQ(Line("Default", 1), kNone);
}

// The update button stores at once and Cancel does not roll it back. "12" is stored by the button,
// while the "99" typed later is lost, and the repaint count stays at 1.
TEST_F(DecoLineDialog, UpdateViewStoresAndRepaintsAndCancelKeepsIt) {
    EXPECT_EQ(Run(1,
                  [&](CDialogDriver& d) {
                      TypeAll(d, {"12", "34", "56", "78", "2"});
                      d.Click(D::IDC_LINE_UPDATE_VIEW);
                      EXPECT_EQ(m_nUpdates, 1);
                      EXPECT_EQ(Line("Default", 1),
                                (std::vector<std::optional<QString>>{"12", "34", "56", "78", "2"}));
                      d.Type(D::IDC_LINE_START_X, "99");
                      EXPECT_TRUE(d.IsOpen());
                      d.Click(IDCANCEL);
                  }),
              IDCANCEL);
    EXPECT_EQ(m_profile.Get("Default", "Line1sx"), "12");
    EXPECT_EQ(m_nUpdates, 1);
}

// The current title is looked up when the values are stored, not when the dialog opens. The dialog
// opens under A, the profile switches to B, and the button then writes to B and leaves A without
// keys.
TEST_F(DecoLineDialog, ValuesGoToTheTitleCurrentWhenStored) {
    m_profile.Set("Option", "CurTitle", "A");
    Run(2, [&](CDialogDriver& d) {
        d.Type(D::IDC_LINE_END_X, "7");
        m_profile.Set("Option", "CurTitle", "B");
        d.Click(D::IDC_LINE_UPDATE_VIEW);
    });
    EXPECT_EQ(Line("A", 2), kNone);
    EXPECT_EQ(m_profile.Get("B", "Line2ex"), "7");
}

// A colour is stored as the decimal COLORREF, red in the lowest byte: RGB(1, 2, 3) is 1 + 2 * 256
// + 3 * 65536 = 197121. It is written as soon as the colour dialog is answered, so cancelling the
// line dialog keeps it.
TEST_F(DecoLineDialog, ColourIsStoredAtOnceAndTheDialogStartsAtBlack) {
    const struct {
        std::optional<COLORREF> answer;
        std::optional<QString> stored;
    } kRows[] = {
        {RGB(1, 2, 3), "197121"},
        {RGB(255, 255, 255), "16777215"},
        {std::nullopt, "42"}, // Cancel keeps what was there
    };
    for (const auto& row : kRows) {
        m_profile.WriteBytes({});
        m_profile.Set("Option", "CurTitle", "Shop");
        m_profile.Set("Shop", "Line3Col", "42");
        // Lives for one row only; its destructor removes the hook before the next row installs its
        // own.
        CColorAnswer answer(row.answer);
        EXPECT_EQ(Run(3,
                      [&](CDialogDriver& d) {
                          d.Type(D::IDC_LINE_START_X, "8");
                          d.Click(D::IDC_LINE_COLOR);
                          EXPECT_EQ(m_profile.Get("Shop", "Line3Col"), row.stored);
                          d.Click(IDCANCEL);
                      }),
                  IDCANCEL);
        // The colour dialog opened exactly once, and at black although "42" was stored.
        EXPECT_EQ(answer.m_initial, std::vector<COLORREF>{RGB(0, 0, 0)});
        EXPECT_EQ(m_profile.Get("Shop", "Line3Col"), row.stored);
        // The "8" typed before the colour was chosen is not stored along with it.
        EXPECT_EQ(Line("Shop", 3), kNone);
    }
}

// The box is checked after each click, not just at the end, because a box that toggled would also
// change state on the first of three clicks. The clicks must not disturb the other fields either.
TEST_F(DecoLineDialog, StraightNeverClears) {
    CDecoLineDlg dlg(&m_view);
    dlg.m_nLine = 1;
    RunModal(dlg, [&](CDialogDriver& d) {
        d.Type(D::IDC_LINE_WIDTH, "4");
        for (int i = 0; i < 3; ++i) {
            d.Click(D::IDC_LINE_STRAIGHT);
            EXPECT_TRUE(d.Checked(D::IDC_LINE_STRAIGHT));
            EXPECT_EQ(d.Text(D::IDC_LINE_WIDTH), "4");
        }
        d.Click(IDOK);
    });
    EXPECT_EQ(dlg.m_bStraight, 1);
    EXPECT_EQ(m_profile.Get("Default", "Line1Width"), "4");
    EXPECT_TRUE(m_capture.m_records.empty());
}

} // namespace

// m_strForTitle takes precedence over the current title both for reading and for storing: the
// field shows 12 from "Back", not 99 from "Shop", and OK writes to "Back" alone.
TEST_F(DecoLineDialog, OpenedForATitleItShowsAndStoresThatTitlesLine) {
    // As a double click on a card of the second title opens it.
    m_profile.Set("Option", "CurTitle", "Shop");
    m_profile.Set("Back", "Line2sx", "12");
    m_profile.Set("Shop", "Line2sx", "99");
    CDecoLineDlg dlg(&m_view);
    dlg.m_nLine = 2;
    dlg.m_strForTitle = "Back";
    EXPECT_EQ(RunModal(dlg,
                       [&](CDialogDriver& d) {
                           EXPECT_EQ(d.Text(D::IDC_LINE_START_X), "12");
                           d.Type(D::IDC_LINE_END_X, "300");
                           d.Click(IDOK);
                       }),
              IDOK);
    EXPECT_EQ(m_profile.Get("Back", "Line2ex"), "300");
    EXPECT_EQ(m_profile.Get("Shop", "Line2ex"), std::nullopt);
    EXPECT_EQ(m_profile.Get("Shop", "Line2sx"), "99");
}

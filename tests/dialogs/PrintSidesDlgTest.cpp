// The choice of the faces a job prints: its entries, the choice it opens on, and what OK gives.
#include "DialogDriver.h"

#include "TempProfile.h"
#include "dialogs/PrintSidesDlg.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

using S = CPrintSidesDlg;

// The hook gets the dialog while DoModal has it open, and fn drives it from there. The hook holds
// references to this call's arguments, so it is cleared before returning; a later dialog would
// otherwise call through them.
int RunSides(CPrintSidesDlg& dlg, const std::function<void(CDialogDriver&)>& fn) {
    CDialog::SetModalHook([&](CDialog& d) {
        CDialogDriver driver(d);
        fn(driver);
    });
    const int nResult = dlg.DoModal();
    CDialog::SetModalHook({});
    return nResult;
}

TEST(PrintSidesDialog, OffersEveryChoiceAndNamesBothTitles) {
    CTempProfile profile;
    CPrintSidesDlg dlg;
    dlg.m_strFront = QStringLiteral("日本語");
    dlg.m_strBack = QStringLiteral("English");
    EXPECT_EQ(RunSides(dlg,
                       [&](CDialogDriver& d) {
                           EXPECT_EQ(d.Items(S::IDC_SIDES_LIST),
                                     QStringList({"表のみ", "裏のみ", "両面 (長辺とじ)",
                                                  "両面 (短辺とじ)", "手動両面 (長辺とじ)",
                                                  "手動両面 (短辺とじ)"}));
                           EXPECT_EQ(d.CurSel(S::IDC_SIDES_LIST), 0);
                           EXPECT_EQ(d.Text(S::IDC_SIDES_NOTE),
                                     "「日本語」の名刺には裏面「English」があります。"
                                     "印刷する面を選んでください。");
                           EXPECT_EQ(dlg.GetSafeHwnd()->windowTitle(), "印刷する面");
                           d.Click(IDCANCEL);
                       }),
              IDCANCEL);
    // Cancel leaves the sides as the dialog was given them, here the default ones.
    EXPECT_EQ(dlg.m_sides, CPrintSides{});
}

// Each entry, chosen and confirmed, is the sides it says; the dialog opens on the sides it is
// given.
TEST(PrintSidesDialog, GivesTheEntryChosenAndOpensOnTheOneGiven) {
    CTempProfile profile;
    // Opens on entry 5 - i and chooses entry i. The two add up to 5, an odd number, so they are
    // never the same entry, and a dialog that ignored the choice would fail in every round.
    for (int i = 0; i < 6; ++i) {
        CPrintSidesDlg dlg;
        dlg.m_sides = S::kChoices[5 - i];
        EXPECT_EQ(RunSides(dlg,
                           [&](CDialogDriver& d) {
                               EXPECT_EQ(d.CurSel(S::IDC_SIDES_LIST), 5 - i);
                               d.Choose(S::IDC_SIDES_LIST, i);
                               d.Click(IDOK);
                           }),
                  IDOK);
        EXPECT_EQ(PrintSidesKey(dlg.m_sides), PrintSidesKey(S::kChoices[i])) << i;
    }
    // The loop only compares the table with itself, so two keys are also checked as literal text,
    // one for each way of turning the sheet.
    EXPECT_EQ(PrintSidesKey(S::kChoices[3]), "duplex-short");
    EXPECT_EQ(PrintSidesKey(S::kChoices[4]), "manual-long");
}

TEST(PrintSidesDialog, BacksTurnedAboutTheShortEdgeOpenOnTheBacks) {
    CTempProfile profile;
    CPrintSidesDlg dlg;
    // With only the backs printed the flip makes no difference to the entry: the short edge must
    // still find 裏のみ, entry 1, and not leave the list without a choice.
    dlg.m_sides = {ESides::Back, EFlip::ShortEdge};
    RunSides(dlg, [](CDialogDriver& d) {
        EXPECT_EQ(d.CurSel(S::IDC_SIDES_LIST), 1);
        d.Click(IDCANCEL);
    });
}

} // namespace

// The options dialog's back list: the titles a title's cards can carry on their backs, written
// to the title's "BackTitle" on OK with the other values, and the backs it refuses.
#include "DialogDriver.h"

#include "TempProfile.h"
#include "dialogs/OptionsDlg.h"
#include "settings/ProfileStore.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <optional>

namespace {

using O = COptionsDlg;
using Steps = std::function<void(CDialogDriver&)>;

// Entry 0 of the back list, the choice for a title with no back.
const QString kNone = QStringLiteral("なし");

class BackTitleList : public ::testing::Test {
protected:
    void SetUp() override {
        // Three titles are stored and the first is current. The back list therefore holds none at
        // 0, "Default" at 1, "English" at 2 and "裏面" at 3; the current title is left out.
        m_profile.Set("CurSetting", "Titles", "表面|English|裏面|");
        m_profile.Set("Option", "CurTitle", "表面");
    }
    // Opens the options dialog and lets fn act as its user while DoModal runs. m_pDlg points at a
    // local, so tests may use it inside fn but not after Run returns.
    int Run(const Steps& fn) {
        COptionsDlg dlg;
        m_pDlg = &dlg;
        CDialog::SetModalHook([&](CDialog& d) {
            // The template ID keeps fn from running on another modal dialog that opens meanwhile.
            if (d.GetTemplateId() == O::IDD) {
                CDialogDriver driver(d);
                fn(driver);
            }
        });
        const int nResult = dlg.DoModal();
        // The hook refers to fn and to this fixture, so it has to go before they do.
        CDialog::SetModalHook({});
        return nResult;
    }

    CTempProfile m_profile;
    CMessageCapture m_capture;
    COptionsDlg* m_pDlg = nullptr;
};

TEST_F(BackTitleList, ListsNoneThenEveryOtherTitleAndWritesTheChoiceOnOk) {
    EXPECT_EQ(Run([](CDialogDriver& d) {
                  EXPECT_EQ(d.Items(O::IDC_OPT_BACK_TITLE),
                            QStringList({kNone, "Default", "English", "裏面"}));
                  EXPECT_EQ(d.CurSel(O::IDC_OPT_BACK_TITLE), 0);
                  d.Choose(O::IDC_OPT_BACK_TITLE, 3);
                  d.Click(IDOK);
              }),
              IDOK);
    EXPECT_EQ(m_profile.Get("表面", "BackTitle"), "裏面");
    // Written with the others, to the title in the box.
    EXPECT_EQ(m_profile.Get("表面", "Width"), "358");
    EXPECT_TRUE(m_capture.m_records.empty());
}

TEST_F(BackTitleList, OpensOnTheStoredBackAndNoneClearsIt) {
    m_profile.Set("表面", "BackTitle", "english");
    EXPECT_EQ(Run([](CDialogDriver& d) {
                  // Titles match without regard to the case of their letters.
                  EXPECT_EQ(d.Text(O::IDC_OPT_BACK_TITLE), "English");
                  d.Choose(O::IDC_OPT_BACK_TITLE, 0);
                  d.Click(IDOK);
              }),
              IDOK);
    // Choosing none writes over the key and leaves it in the section.
    EXPECT_EQ(m_profile.Get("表面", "BackTitle"), "");
}

TEST_F(BackTitleList, ATitleWithoutABackKeepsItsSectionWithoutTheKey) {
    EXPECT_EQ(Run([](CDialogDriver& d) { d.Click(IDOK); }), IDOK);
    // nullopt means the key is missing. The Width check below shows that OK did write the section.
    EXPECT_EQ(m_profile.Get("表面", "BackTitle"), std::nullopt);
    EXPECT_EQ(m_profile.Get("表面", "Width"), "358");
}

TEST_F(BackTitleList, CancelWritesNothing) {
    EXPECT_EQ(Run([](CDialogDriver& d) {
                  // Entry 2 is "English", which differs from the opening choice, so a write on
                  // Cancel would show.
                  d.Choose(O::IDC_OPT_BACK_TITLE, 2);
                  d.Click(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(m_profile.Get("表面", "BackTitle"), std::nullopt);
}

// The back is put in the profile beforehand, because the list offers neither a missing title nor
// the title itself.
struct CBadBack {
    const char* pszName;
    const char* pszStored;  // the title's BackTitle before the dialog opens
    const char* pszSetting; // typed into 設定名称, or nullptr
    const char* pszMessage;
};

class BadBackTitle : public BackTitleList, public ::testing::WithParamInterface<CBadBack> {};

TEST_P(BadBackTitle, SaysWhyAndWritesNothing) {
    const CBadBack& bad = GetParam();
    m_profile.Set("表面", "BackTitle", QString::fromUtf8(bad.pszStored));
    // Taken after the bad back is stored, so the comparison at the end covers the whole profile
    // and not just BackTitle.
    const QByteArray before = m_profile.ReadBytes();
    EXPECT_EQ(Run([&](CDialogDriver& d) {
                  if (bad.pszSetting)
                      d.Type(O::IDC_OPT_SETTING, QString::fromUtf8(bad.pszSetting));
                  d.Click(IDOK);
                  // A refused OK leaves the dialog open with the focus on the back list, so fn has
                  // to close it with Cancel and Run returns IDCANCEL.
                  EXPECT_TRUE(d.IsOpen());
                  EXPECT_EQ(m_pDlg->GetSafeHwnd()->focusWidget(),
                            m_pDlg->GetDlgItem(O::IDC_OPT_BACK_TITLE));
                  d.Click(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(m_capture.BeepedTexts(), QStringList({QString::fromUtf8(bad.pszMessage)}));
    EXPECT_EQ(m_profile.ReadBytes(), before);
}

// In ItselfRenamed the stored back 裏面 is a valid one for 表面 until 裏面 is typed as the setting name;
// then title and back are the same.
const CBadBack kBadBacks[] = {
    {"Missing", "消えた設定", nullptr,
     "裏面に指定した「消えた設定」という設定はありません。一覧から選んでください。"},
    {"ItselfStored", "表面", nullptr,
     "「表面」の裏面に「表面」自身は指定できません。ほかの設定か「なし」を選んでください。"},
    {"ItselfRenamed", "裏面", "裏面",
     "「裏面」の裏面に「裏面」自身は指定できません。ほかの設定か「なし」を選んでください。"},
};

INSTANTIATE_TEST_SUITE_P(Options, BadBackTitle, ::testing::ValuesIn(kBadBacks),
                         [](const auto& info) { return std::string(info.param.pszName); });

} // namespace

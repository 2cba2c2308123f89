// The view's commands and their enabled states.
#include "TempProfile.h"

#include "platform/CmdUI.h"
#include "platform/Dialog.h"
#include "platform/FrameworkIds.h"
#include "res/ResourceIds.h"
#include "view/EditorHooks.h"
#include "view/ZarvokView.h"

#include <QScrollBar>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Checks how the view answers commands: which it handles, when they are enabled, and what they do
// to its design, its dialog state and the number of repaints. The tests drive a CZarvokView on a
// temporary profile, through command messages or by calling its handlers. Functions given to
// SetEditorHooks take the place of the editing dialogs: they count, change the profile and return
// a chosen result. These hooks are set apart from any one view, so a test that installs them has
// to clear them afterwards. One further test measures the scroll bars against the sheet's size.
enum EAnswer { NotHandled, Enabled, Disabled };

// What the view alone answers for a command: its update handler's state, or whether it
// handles the command at all.
EAnswer Ask(CZarvokView& view, int nID) {
    CCmdUI state(nID);
    // The update handler is asked first because only it can report Disabled. A command without one
    // counts as Enabled as soon as the view has a handler for it.
    if (view.OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state))
        return state.m_bEnabled ? Enabled : Disabled;
    return view.OnCmdMsg(nID, CN_HANDLER_QUERY, nullptr) ? Enabled : NotHandled;
}

// An open item dialog changes three answers, those for item input, printing and multiple input.
// NotHandled differs from Disabled: the view then leaves the command to others instead of graying
// it.
TEST(ViewCommandTest, EnabledStatesWithTheItemDialogClosedAndOpen) {
    CTempProfile profile;
    CZarvokView view;
    struct {
        int nID;
        EAnswer eClosed;
        EAnswer eOpen;
    } cases[] = {
        {ID_INPUT_ITEMS, Enabled, Disabled},
        {ID_OPTIONS, Enabled, Enabled},
        {ID_INPUT_SPECIAL, Enabled, Enabled},
        {ID_FILE_PRINT, Enabled, Disabled},
        {ID_FILE_PRINT_PREVIEW, Enabled, Enabled},
        {ID_INPUT_MULTIPLE, Enabled, Disabled},
        // The profile's file commands are the application's.
        {ID_FILE_NEW, NotHandled, NotHandled},
        {ID_FILE_OPEN, NotHandled, NotHandled},
        {ID_FILE_SAVE, NotHandled, NotHandled},
        {ID_FILE_SAVE_AS, NotHandled, NotHandled},
        {ID_VIEW_PREV_PAGE, Disabled, Disabled},
        {ID_VIEW_NEXT_PAGE, Disabled, Disabled},
        {ID_EDIT_UNDO, Disabled, Disabled},
        {ID_EDIT_REDO, Disabled, Disabled},
        {ID_EDIT_CUT, NotHandled, NotHandled},
        {ID_EDIT_COPY, Enabled, Enabled},
        {ID_EDIT_PASTE, Disabled, Disabled},
    };
    for (int bOpen = 0; bOpen <= 1; ++bOpen) {
        view.SetItemDialogOpen(bOpen);
        for (const auto& c : cases)
            EXPECT_EQ(Ask(view, c.nID), bOpen ? c.eOpen : c.eClosed)
                << "command " << c.nID << " dialog open " << bOpen;
    }
}

TEST(ViewCommandTest, InputWhileTheDialogIsOpenDoesNothing) {
    CTempProfile profile;
    CZarvokView view;
    view.SetItemDialogOpen(1);
    // The view still reports the command as handled, so it is not passed on, and the dialog state
    // stays open.
    EXPECT_TRUE(view.OnCmdMsg(ID_INPUT_ITEMS, CN_COMMAND, nullptr));
    EXPECT_EQ(view.IsItemDialogOpen(), 1);
}

// A null pair leaves both size keys unset. As on the sheet, one unusable value restores both
// defaults, so 300 by "abc" gives 358 by 216, while "250mm" reads as 250. The scroll size stays
// 760 by 1195 whatever the card's size.
TEST(ViewCommandTest, InitialUpdateSetsTheSheetAndTheCardSize) {
    CTempProfile profile;
    struct {
        const char* pszWidth;
        const char* pszHeight;
        int nWidth;
        int nHeight;
    } cases[] = {{nullptr, nullptr, 358, 216},
                 {"300", "200", 300, 200},
                 {"0", "200", 358, 216},
                 {"300", "abc", 358, 216},
                 {"250mm", "150", 250, 150}};
    for (const auto& c : cases) {
        profile.WriteBytes("");
        profile.Set("Option", "CurTitle", "Card");
        if (c.pszWidth) {
            profile.Set("Card", "Width", c.pszWidth);
            profile.Set("Card", "Height", c.pszHeight);
        }
        CZarvokView view;
        view.OnInitialUpdate();
        EXPECT_EQ(view.GetDesign().title.strName, "Card");
        EXPECT_EQ(view.GetDesign().layout.nWidth, c.nWidth) << (c.pszWidth ? c.pszWidth : "-");
        EXPECT_EQ(view.GetDesign().layout.nHeight, c.nHeight) << (c.pszHeight ? c.pszHeight : "-");
        EXPECT_EQ(view.GetTotalSize(), (CSize{760, 1195}));
        EXPECT_EQ(view.GetMapMode(), MM_LOENGLISH);
    }
}

} // namespace

namespace {

TEST(ViewCommandTest, ScrollsOverTheSheetAtTheScreensResolution) {
    CTempProfile profile;
    CZarvokView view;
    view.resize(320, 240);
    view.show();
    view.OnInitialUpdate();
    // MM_LOENGLISH units are hundredths of an inch, so size times dpi over 100 gives pixels,
    // rounded up. At 96 dpi, 760 becomes 729.6 and so 730, and 1195 becomes 1147.2 and so 1148.
    const int nWidth = int(std::ceil(760 * view.ScreenDpiX() / 100));
    const int nHeight = int(std::ceil(1195 * view.ScreenDpiY() / 100));
    QScrollBar* pH = view.horizontalScrollBar();
    QScrollBar* pV = view.verticalScrollBar();
    EXPECT_EQ(pH->maximum() + view.viewport()->width(), nWidth);
    EXPECT_EQ(pV->maximum() + view.viewport()->height(), nHeight);
    // The thumb is the visible part; a page click moves a tenth of the sheet, a line a tenth
    // of that.
    EXPECT_EQ(pH->pageStep(), view.viewport()->width());
    EXPECT_EQ(pV->pageStep(), view.viewport()->height());
    // Qt's own page action would move by pageStep, the visible height. The view has to replace
    // that step while pageStep keeps sizing the thumb; at 1148 pixels a click moves 114.
    pV->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(pV->value(), nHeight / 10);
    pV->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(pV->value(), 2 * (nHeight / 10));
    pV->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(pV->value(), nHeight / 10);
    pH->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The position cannot pass the end of the range, which may be shorter than a tenth of the
    // sheet in a wide viewport.
    EXPECT_EQ(pH->value(), std::min(nWidth / 10, pH->maximum()));
    EXPECT_EQ(pV->singleStep(), nHeight / 100);
}

} // namespace

namespace {

// Dialogs that stand in for the editing dialogs of the layer above the view.
class ViewDialogCommandTest : public ::testing::Test {
protected:
    CTempProfile m_profile;
    CZarvokView m_view;
    int m_nRepaints = 0;
    int m_nCreated = 0;
    // Read by the hooks when they run, like m_nResult and m_fnInDialog, so a test can change it
    // between two commands without installing the hooks again.
    bool m_bCreateOk = true;
    int m_nResult = IDOK;
    std::function<void()> m_fnInDialog;

    void SetUp() override {
        // Set before the initial update, yet the tests count repaints from 0, so OnInitialUpdate
        // must not ask for one.
        m_view.SetUpdateAllViews([this] { ++m_nRepaints; });
        m_view.OnInitialUpdate();
        CEditorHooks hooks;
        hooks.fnCreateItemInput = [this](CZarvokView*) {
            // Counts attempts, not windows: a creation that fails is included.
            ++m_nCreated;
            return m_bCreateOk;
        };
        auto run = [this](CZarvokView*) {
            // Plays the user's part while the dialog is up, before the result is returned. An
            // empty std::function would throw if called, hence the test.
            if (m_fnInDialog)
                m_fnInDialog();
            return m_nResult;
        };
        hooks.fnRunOptions = run;
        hooks.fnRunSpecial = run;
        SetEditorHooks(hooks);
    }
    // The hooks hold a pointer to this fixture, which is destroyed after each test. Left in place
    // they would be called on a dead object, and the test without dialogs would find hooks
    // installed.
    void TearDown() override { SetEditorHooks({}); }
};

TEST_F(ViewDialogCommandTest, InputOpensOneModelessDialog) {
    m_view.OnInputItems();
    EXPECT_EQ(m_nCreated, 1);
    EXPECT_EQ(m_view.IsItemDialogOpen(), 1);
    EXPECT_EQ(m_nRepaints, 1);
    // The second call must stop before the creation hook and before the repaint, so both counts
    // stay at 1.
    m_view.OnInputItems();
    EXPECT_EQ(m_nCreated, 1) << "no second dialog";
    EXPECT_EQ(m_nRepaints, 1);
}

// The view may mark the dialog as open only once creation succeeds. Otherwise the command would
// stay disabled with no window to close.
TEST_F(ViewDialogCommandTest, AWindowThatCannotBeCreatedLeavesInputEnabled) {
    m_bCreateOk = false;
    m_view.OnInputItems();
    EXPECT_EQ(m_nCreated, 1);
    EXPECT_EQ(m_view.IsItemDialogOpen(), 0);
    CCmdUI state(ID_INPUT_ITEMS);
    m_view.OnUpdateInputItems(&state);
    EXPECT_TRUE(state.m_bEnabled);
    m_bCreateOk = true;
    m_view.OnInputItems();
    EXPECT_EQ(m_nCreated, 2) << "the command can be tried again";
    EXPECT_EQ(m_view.IsItemDialogOpen(), 1);
}

TEST_F(ViewDialogCommandTest, OptionsReadTheSheetAfterOkOnly) {
    // Writes the profile whatever the result, so after the cancelled run the new values are
    // already stored. The view must still show 358 by 216 in two columns, which proves that it
    // reads them only after IDOK.
    m_fnInDialog = [this] {
        m_profile.Set("Option", "Column", "3");
        m_profile.Set("Option", "Line", "5");
        m_profile.Set("Option", "CurTitle", "Big");
        m_profile.Set("Big", "Width", "400");
        m_profile.Set("Big", "Height", "250");
    };
    m_nResult = IDCANCEL;
    m_view.OnOptions();
    EXPECT_EQ(m_view.GetDesign().layout.nWidth, 358);
    EXPECT_EQ(m_view.GetDesign().layout.nHeight, 216);
    EXPECT_EQ(m_view.GetDesign().layout.nColumns, 2);
    EXPECT_EQ(m_view.GetDesign().title.strName, "Default");
    EXPECT_EQ(m_nRepaints, 0);

    m_nResult = IDOK;
    m_view.OnOptions();
    EXPECT_EQ(m_view.GetDesign().layout.nWidth, 400);
    EXPECT_EQ(m_view.GetDesign().layout.nHeight, 250);
    EXPECT_EQ(m_view.GetDesign().layout.nColumns, 3);
    EXPECT_EQ(m_view.GetDesign().layout.nLines, 5);
    EXPECT_EQ(m_view.GetDesign().title.strName, "Big");
    EXPECT_EQ(m_nRepaints, 1);
}

// Unlike the options, this dialog leads to a repaint whichever way it ends, so two runs give two
// repaints.
TEST_F(ViewDialogCommandTest, SpecialRepaintsAfterOkAndCancel) {
    for (int nResult : {IDOK, IDCANCEL}) {
        m_nResult = nResult;
        m_view.OnSpecial();
    }
    EXPECT_EQ(m_nRepaints, 2);
}

// Uses no fixture, so no hooks are installed. The commands must cope with that: the dialog does
// not count as open and nothing is repainted.
TEST(ViewCommandWithoutDialogsTest, CommandsDoNothingUntilTheDialogsAreThere) {
    CTempProfile profile;
    CZarvokView view;
    int nRepaints = 0;
    view.SetUpdateAllViews([&] { ++nRepaints; });
    view.OnInputItems();
    view.OnOptions();
    view.OnSpecial();
    EXPECT_EQ(view.IsItemDialogOpen(), 0);
    EXPECT_EQ(nRepaints, 0);
}

} // namespace

// Editing on the card in the running window: the mouse and the keys on the view, with the
// profile, the status bar, the item dialog and the print trace looked at after each step.
#include "AppFixture.h"

#include "gdi/TraceDC.h"
#include "platform/FrameWnd.h"
#include "platform/MessageBox.h"
#include "settings/ProfileStore.h"
#include "view/CardEditHooks.h"
#include "view/EditorHooks.h"

#include <QBuffer>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <cmath>

namespace {

// Plays mouse and key input on the running view and compares the profile, the status bar, the item
// dialog and the drawing output afterwards. SetUp writes one card's items into the profile before
// the program starts. Pixel turns a point on a card into a viewport pixel from the layout last
// drawn, the zoom and the scroll position; the clicks and Drag take that pixel, and Get reads back
// the place the view wrote. After a direct change to the profile, tests that alter the layout or
// titles refresh the view before asking Pixel for a point. Message boxes and beeps are collected
// in m_boxes through a hook.
class CardEditTest : public AppTest {
protected:
    void SetUp() override {
        m_profile.Set("Default", "氏名1", "山田 太郎");
        m_profile.Set("Default", "氏名1xpos", "40");
        m_profile.Set("Default", "氏名1ypos", "60");
        m_profile.Set("Default", "電話", "03-1234-5678");
        m_profile.Set("Default", "電話xpos", "150");
        m_profile.Set("Default", "電話ypos", "150");
        m_profile.Set("Default", "Line1sx", "20");
        m_profile.Set("Default", "Line1sy", "120");
        m_profile.Set("Default", "Line1ex", "300");
        m_profile.Set("Default", "Line1ey", "120");
        // Set before Start, so that boxes raised while the program starts are recorded too.
        CMessageBox::SetHook([this](const CMessageBoxRecord& r) { m_boxes.push_back(r); });
        Start();
        View()->resize(900, 700);
        // Lets the resize and the paint happen now, since Pixel relies on the design the window
        // was last drawn from.
        QApplication::processEvents();
    }
    // The program is stopped before the hook goes, so a box shown on exit still reaches m_boxes
    // while the fixture is alive.
    void TearDown() override {
        AppTest::TearDown();
        CMessageBox::SetHook({});
    }
    QWidget* Viewport() const { return View()->viewport(); }
    // Pixels per logical unit on the screen at the view's zoom.
    double Scale() const { return View()->ScreenDpiX() / 100.0; }
    // The window's pixel of the point (x, y) of card (nRow, nColumn), right and down from its
    // corner in hundredths of an inch.
    QPoint Pixel(int x, int y, int nRow = 0, int nColumn = 0) const {
        const CCardLayout& layout = View()->GetDesign().layout;
        const double dX = double(CardLeftX(layout, nColumn) + x) * Scale() -
                          View()->horizontalScrollBar()->value();
        // Logical y grows upward and pixels downward, hence the minus. With a card top at -50 and
        // y 63 the point is 113 units down, which at 96 dpi is 108.48 pixels before the scroll
        // position is taken off.
        const double dY = -double(CardTopY(layout, nRow) - y) * View()->ScreenDpiY() / 100.0 -
                          View()->verticalScrollBar()->value();
        return {int(std::lround(dX)), int(std::lround(dY))};
    }
    // A move event names no button as changed; the held ones go in buttons, and the left one by
    // default makes it a drag. sendEvent delivers it before Move returns.
    void Move(const QPoint& pt, Qt::MouseButtons buttons = Qt::LeftButton) {
        QMouseEvent event(QEvent::MouseMove, QPointF(pt), QPointF(Viewport()->mapToGlobal(pt)),
                          Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &event);
    }
    // Presses at pt, moves by (dx, dy) pixels in steps, and releases.
    void Drag(const QPoint& pt, int dx, int dy, bool bRelease = true) {
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, pt);
        // The fifth step lands exactly on (dx, dy), as dx * 5 / 5 loses nothing. A dx of 50 moves
        // by 10, 20, 30, 40 and 50.
        for (int i = 1; i <= 5; ++i)
            Move(pt + QPoint(dx * i / 5, dy * i / 5));
        // With bRelease false the button stays down so that a test can look at the drag in
        // progress; that test then sends the release itself.
        if (bRelease)
            QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, pt + QPoint(dx, dy));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(View(), key, modifiers);
    }
    int Get(const QString& strKey, const QString& strSection = "Default") {
        // A missing key comes back as "-", which toInt turns into 0, the same as a stored 0.
        return GetAppProfile().GetProfileString(strSection, strKey, "-").toInt();
    }
    // Finds the dialog by its caption among the visible windows, so one that is closed and hidden
    // gives nullptr.
    QWidget* ItemDialog() const {
        for (QWidget* pWindow : QApplication::topLevelWidgets()) {
            if (pWindow->isVisible() && pWindow->windowTitle() == "項目入力")
                return pWindow;
        }
        return nullptr;
    }
    // Fields are found by control number as object name. "(none)" tells a missing dialog or field
    // from an empty one.
    QString DialogField(const char* pszID) const {
        QWidget* pDialog = ItemDialog();
        auto* pEdit = pDialog ? pDialog->findChild<QLineEdit*>(pszID) : nullptr;
        return pEdit ? pEdit->text() : QString("(none)");
    }
    // Runs the view's own prepare step and print loop on a recording context, so two jobs can be
    // compared byte by byte.
    QByteArray PrintTrace() {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CTraceDC dc(&buffer, {0, 0, 826, -1169});
        CPrintInfo info;
        info.m_bDirect = true;
        EXPECT_TRUE(View()->OnPreparePrinting(&info));
        RunPrintLoop(View(), &dc, &info);
        return buffer.data();
    }
    // Calls OnDraw directly on a context with the same area as PrintTrace, so it records what the
    // window would show, the selection's frame included.
    QByteArray ScreenTrace() {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CTraceDC dc(&buffer, {0, 0, 826, -1169});
        View()->OnDraw(&dc);
        return buffer.data();
    }
    int Beeps() const {
        int n = 0;
        // A beep is a record without text; a message box that also beeps is not counted. The
        // records are never cleared, so the count runs from the start of the test.
        for (const CMessageBoxRecord& r : m_boxes)
            n += r.bBeep && r.strText.isEmpty();
        return n;
    }
    std::vector<CMessageBoxRecord> m_boxes;
};

} // namespace

TEST_F(CardEditTest, Dragging50PixelsMovesByTheLogicalDistanceAtEachZoom) {
    // The second round starts from the place the first one left. At 96 dpi the 50 pixels are 52
    // units at zoom 1 and 26 at zoom 2.
    for (const double dZoom : {1.0, 2.0}) {
        View()->SetZoom(dZoom);
        QApplication::processEvents();
        const int x0 = Get("氏名1xpos");
        const int y0 = Get("氏名1ypos");
        Drag(Pixel(x0 + 3, y0 + 3), 50, 50);
        // 50 pixels are 50 / (dpi × zoom) inches.
        const int nUnits = int(std::lround(50 * 100.0 / View()->ScreenDpiX()));
        EXPECT_EQ(Get("氏名1xpos"), x0 + nUnits) << dZoom;
        EXPECT_EQ(Get("氏名1ypos"), y0 + nUnits) << dZoom;
        EXPECT_TRUE(View()->GetCardEditor().HasSelection());
    }
    // Every card draws the title's item at its new place.
    QApplication::processEvents();
    EXPECT_EQ(View()->GetDesign().title.items[1].nX, Get("氏名1xpos"));
}

TEST_F(CardEditTest, TheStatusBarNamesTheItemAndItsPlaceWhileDragging) {
    // Row 1 and column 1 are the second of each; the item belongs to the title, so its place reads
    // the same on that card as on the first.
    Drag(Pixel(43, 63, 1, 1), 20, 0, false);
    const int nUnits = int(std::lround(20 * 100.0 / View()->ScreenDpiX()));
    EXPECT_EQ(Frame()->GetMessageText(), QString("氏名1  X座標 %1  Y座標 60").arg(40 + nUnits));
    // Nothing is written until the button comes up.
    EXPECT_EQ(Get("氏名1xpos"), 40);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, Pixel(43, 63, 1, 1) + QPoint(20, 0));
    EXPECT_EQ(Get("氏名1xpos"), 40 + nUnits);
    EXPECT_EQ(Get("氏名1ypos"), 60);
}

TEST_F(CardEditTest, ADragPastTheEdgeStopsAtTheCardAndSaysSo) {
    // 200 units to the left of 40 would be -160, so the item has to stop at 0 while its y stays at
    // 60.
    const int nPixels = int(std::lround(200 * Scale()));
    Drag(Pixel(43, 63), -nPixels, 0, false);
    EXPECT_TRUE(Frame()->GetMessageText().contains("名刺の端で止めました"))
        << Frame()->GetMessageText().toStdString();
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, Pixel(43, 63) - QPoint(nPixels, 0));
    EXPECT_EQ(Get("氏名1xpos"), 0);
    EXPECT_EQ(Get("氏名1ypos"), 60);
}

TEST_F(CardEditTest, ArrowsNudgeByOneShiftByTenAndEscClears) {
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, Pixel(43, 63));
    ASSERT_TRUE(View()->GetCardEditor().HasSelection());
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Up);
    // X goes 40, 41, 42 and then 32 with Shift; y goes from 60 to 70 with Shift and back to 69.
    EXPECT_EQ(Get("氏名1xpos"), 32);
    EXPECT_EQ(Get("氏名1ypos"), 69);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(View()->GetCardEditor().HasSelection());
    // Without a selection the keys are the window's again: they scroll, and move nothing.
    Key(Qt::Key_Right);
    EXPECT_EQ(Get("氏名1xpos"), 32);
}

TEST_F(CardEditTest, ANudgePastTheCardStopsWithABeep) {
    m_profile.Set("Default", "氏名1xpos", "3");
    // The point at 5 is within the text only at its new place 3; at the former 40 it would lie to
    // the left of it.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, Pixel(5, 63));
    ASSERT_TRUE(View()->GetCardEditor().HasSelection());
    // From 3 one step gives 2 without a beep; ten more would give -8, so it stops at 0 and beeps;
    // a further step cannot move and beeps again.
    Key(Qt::Key_Left);
    EXPECT_EQ(Beeps(), 0);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Get("氏名1xpos"), 0);
    EXPECT_EQ(Beeps(), 1);
    Key(Qt::Key_Left);
    EXPECT_EQ(Get("氏名1xpos"), 0);
    EXPECT_EQ(Beeps(), 2);
}

TEST_F(CardEditTest, CentimetreModeNudgesByTenthsOfAMillimetre) {
    m_pApp->WriteProfileInt("Settings", "CentiMode", 1);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, Pixel(43, 63));
    // One press is 0.39 units, which alone rounds to no move, so the fraction has to carry over
    // from press to press: 40 + 3.937 gives 44.
    for (int i = 0; i < 10; ++i)
        Key(Qt::Key_Right);
    // Ten tenths of a millimetre are 1 mm: 3.937 units, to the nearest.
    EXPECT_EQ(Get("氏名1xpos"), 44);
    // With Shift the step is ten times as long, a whole millimetre at once: 60 + 3.937 gives 64.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Get("氏名1ypos"), 64);
}

TEST_F(CardEditTest, ADoubleClickOpensTheItemDialogAtThatItem) {
    ASSERT_EQ(ItemDialog(), nullptr);
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, Pixel(153, 153, 1, 0));
    ASSERT_NE(ItemDialog(), nullptr);
    // Going by the values expected here, field 113 holds the item's name, 104 its text and 110 its
    // x.
    EXPECT_EQ(DialogField("113"), "電話");
    EXPECT_EQ(DialogField("104"), "03-1234-5678");
    EXPECT_EQ(DialogField("110"), "150");
    // In the single card the dialog goes to the item clicked.
    QApplication::processEvents();
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, Pixel(43, 63));
    EXPECT_EQ(DialogField("113"), "氏名1");
    EXPECT_EQ(DialogField("110"), "40");
}

TEST_F(CardEditTest, TheItemDialogFollowsADragOfItsItem) {
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, Pixel(43, 63));
    ASSERT_NE(ItemDialog(), nullptr);
    ASSERT_EQ(DialogField("113"), "氏名1");
    QApplication::processEvents();
    Drag(Pixel(43, 63), 30, 40);
    EXPECT_EQ(DialogField("110"), QString::number(Get("氏名1xpos")));
    EXPECT_EQ(DialogField("111"), QString::number(Get("氏名1ypos")));
    // Without these two the comparisons above would also pass if the drag had moved nothing.
    EXPECT_NE(Get("氏名1xpos"), 40);
    EXPECT_NE(Get("氏名1ypos"), 60);
    // No message about the range came with it.
    for (const CMessageBoxRecord& r : m_boxes)
        EXPECT_TRUE(r.strText.isEmpty()) << r.strText.toStdString();
}

TEST_F(CardEditTest, ADoubleClickOnALineOpensItsDialog) {
    int nLine = 0;
    QString strTitle;
    // Stands in for the line's dialog: it notes which title and line were asked for and answers as
    // cancelled.
    SetCardEditHooks({[&](CZarvokView*, const QString& strT, int n) {
                          strTitle = strT;
                          nLine = n;
                          return IDCANCEL;
                      },
                      {}});
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, Pixel(160, 120, 0, 1));
    EXPECT_EQ(nLine, 1);
    EXPECT_EQ(strTitle, "Default");
    EXPECT_EQ(ItemDialog(), nullptr);
}

TEST_F(CardEditTest, TheSelectionIsOnTheScreenOnlyNeverInPrint) {
    // Both traces are taken before anything is selected, as the measure for the ones below.
    const QByteArray printed = PrintTrace();
    const QByteArray screen = ScreenTrace();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, Pixel(43, 63));
    ASSERT_TRUE(View()->GetCardEditor().HasSelection());
    EXPECT_EQ(PrintTrace(), printed);
    // The screen shows the frame.
    EXPECT_NE(ScreenTrace(), screen);
    EXPECT_GT(ScreenTrace().size(), screen.size());
    Key(Qt::Key_Escape);
    EXPECT_EQ(ScreenTrace(), screen);
}

TEST_F(CardEditTest, TheSecondTitlesCardEditsTheSecondTitle) {
    m_profile.Set("Option", "CurTitle2", "Back");
    m_profile.Set("Back", "氏名1", "裏");
    m_profile.Set("Back", "氏名1xpos", "10");
    m_profile.Set("Back", "氏名1ypos", "20");
    // Makes the window read the second title now, so that the card in the second column is its
    // card when the drag begins.
    View()->UpdateAllViews();
    QApplication::processEvents();
    // 30 units become whole pixels and come back as 30: at 96 dpi 28.8 is rounded to 29 pixels, or
    // 30.2 units. So y goes from 20 to 50.
    Drag(Pixel(12, 22, 0, 1), 0, int(std::lround(30 * Scale())));
    EXPECT_EQ(Get("氏名1ypos", "Back"), 50);
    EXPECT_EQ(Get("氏名1ypos", "Default"), 60);
}

TEST_F(CardEditTest, EscDuringADragTakesItBackAndAShakingClickMovesNothing) {
    Drag(Pixel(43, 63), 40, 40, false);
    // The button is still down here, so Esc undoes the drag and leaves the item selected; the
    // release that follows must write nothing.
    Key(Qt::Key_Escape);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, Pixel(43, 63) + QPoint(40, 40));
    EXPECT_EQ(Get("氏名1xpos"), 40);
    EXPECT_EQ(Get("氏名1ypos"), 60);
    EXPECT_TRUE(View()->GetCardEditor().HasSelection());
    // Under the distance a drag starts at, the pointer's shake is no move.
    Drag(Pixel(43, 63), 1, 1);
    EXPECT_EQ(Get("氏名1xpos"), 40);
    EXPECT_EQ(Get("氏名1ypos"), 60);
}

TEST_F(CardEditTest, TheQrCodeDragsAndItsDoubleClickOpensItsDialog) {
    m_profile.Set("Default", "QR", "vCard");
    m_profile.Set("Default", "QRxpos", "250");
    m_profile.Set("Default", "QRypos", "120");
    m_profile.Set("Default", "QRSize", "80");
    int nRuns = 0;
    // The current hooks are copied and one is replaced, so the others stay as they were.
    CEditorHooks hooks = GetEditorHooks();
    hooks.fnRunQrCode = [&](CZarvokView*) {
        ++nRuns;
        return IDCANCEL;
    };
    SetEditorHooks(hooks);
    View()->UpdateAllViews();
    QApplication::processEvents();
    const int nPixels = int(std::lround(20 * Scale()));
    // The press is 40 units in from the code's place, half its size of 80. Moving 20 left and 20
    // down takes 250 to 230 and 120 to 140.
    Drag(Pixel(290, 160), -nPixels, nPixels);
    EXPECT_EQ(Get("QRxpos"), 230);
    EXPECT_EQ(Get("QRypos"), 140);
    EXPECT_EQ(Frame()->GetMessageText(), "QRコード  X座標 230  Y座標 140");
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, Pixel(250, 160));
    EXPECT_EQ(nRuns, 1);
}

TEST_F(CardEditTest, AScrolledSheetIsHitWhereItIsShown) {
    View()->verticalScrollBar()->setValue(300);
    View()->horizontalScrollBar()->setValue(40);
    QApplication::processEvents();
    // A scroll bar limits the value to its range, so this makes sure that the sheet really
    // scrolled.
    ASSERT_GT(View()->verticalScrollBar()->value(), 0);
    Drag(Pixel(43, 63, 2, 1), 50, 0);
    EXPECT_EQ(Get("氏名1xpos"), 40 + int(std::lround(50 * 100.0 / View()->ScreenDpiX())));
    EXPECT_EQ(Get("氏名1ypos"), 60);
}

TEST_F(CardEditTest, WithAListOnTheScreenTheItemsBoxIsThePersonsText) {
    const QString strPath = m_profile.Dir() + "/people.csv";
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString("氏名1\n寿限無寿限無五劫の擦り切れ海砂利水魚\n").toUtf8());
    // Closing writes out the buffered text, so that Load finds the header and the row in the file.
    file.close();
    CMergeList list;
    ASSERT_TRUE(list.Load(strPath));
    // Set before the list is shown, as the list appears on the cards of the title it was chosen
    // for.
    View()->m_mergeChoice.strTitle = "Default";
    View()->ShowMergeOnScreen(&list);
    ASSERT_TRUE(View()->IsMergeOnScreen());
    // repaint draws at once instead of waiting for the event loop, so the click meets the sheet
    // with the person's text on it.
    View()->viewport()->repaint();
    // Far right of the title's own text, inside the person's.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, Pixel(40 + 200, 63));
    ASSERT_TRUE(View()->GetCardEditor().HasSelection());
    EXPECT_EQ(View()->GetCardEditor().GetItemName(), "氏名1");
}

// Print preview in the main window.
#include "AppFixture.h"

#include "../view/TraceHelpers.h"
#include "platform/CommandActions.h"
#include "platform/FrameworkIds.h"
#include "platform/MenuBuilder.h"
#include "platform/PreviewView.h"
#include "platform/StatusBar.h"
#include "platform/ToolBar.h"
#include "res/Resource.h"
#include "settings/MergeList.h"
#include "settings/ProfileStore.h"

#include <QDir>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>

namespace {

// Drives the application's print preview, then the sheet view's zoom, through commands, button
// clicks, keys and wheel events, and checks the state that results. The preview tests share a
// fixture whose profile numbers the cards from 1 on three pages; StartPreview starts the
// application, sets its printer to PDF and sends the preview command, and a test that needs other
// profile values sets them before the start. What a page shows is checked by rendering it into a
// trace and reading the text records back. The zoom tests at the end stand on the base fixture and
// open no preview.
class PreviewTest : public AppTest {
protected:
    void SetUp() override {
        m_profile.Set("Default", "シリアル", "%i");
        m_profile.Set("Default", "Initial", "1");
        m_profile.Set("Default", "Max", "100");
        // Three pages of eight cards use the numbers 1 to 24, so Max, at 100, does not cut the run
        // short.
        m_profile.Set("Default", "MaxPage", "3");
    }
    void StartPreview() {
        Start();
        m_pApp->GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
        ASSERT_TRUE(Frame()->SendCommand(ID_FILE_PRINT_PREVIEW));
        ASSERT_NE(Preview(), nullptr);
    }
    // Looked up from the frame on each call and not stored, so it turns null once the preview has
    // closed.
    CPreviewView* Preview() const { return CPreviewView::GetPreview(Frame()); }
    QPushButton* Button(int nID) const { return Preview()->GetBar()->GetButton(nID); }
    // Runs the frame's idle update first, so that the answer follows the commands just sent and
    // not an earlier update. Needs an open preview, as Button goes through Preview().
    bool Enabled(int nID) const {
        Frame()->OnIdleUpdateCmdUI();
        return Button(nID)->isEnabled();
    }
    // The texts each page of the preview draws.
    QStringList PageTexts(int nPage) {
        // Pages count from 1. The page is drawn on a trace device of A4 size instead of the
        // screen, so its texts can be compared as strings, in the order they were drawn.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CTraceDC dc(&buffer, kA4);
        Preview()->RenderPage(&dc, nPage);
        return Texts(ParseTrace(buffer.data()));
    }
};

TEST_F(PreviewTest, ReplacesTheViewWithTheFrameworksBar) {
    StartPreview();
    EXPECT_TRUE(Frame()->IsInPreviewMode());
    EXPECT_FALSE(Frame()->GetMenu()->isVisible());
    EXPECT_FALSE(Frame()->GetToolBar()->isVisible());
    EXPECT_TRUE(Frame()->GetStatusBar()->isVisible());
    EXPECT_TRUE(Preview()->isVisible());
    EXPECT_FALSE(View()->isVisible());
    QStringList texts;
    // The texts are gathered before the idle update below, so the buttons must carry them as soon
    // as the preview opens.
    for (int nID : Preview()->GetBar()->GetButtonIds())
        texts << Button(nID)->text();
    Frame()->OnIdleUpdateCmdUI();
    // The fourth button names what a click would change to: it offers two pages while one is
    // shown.
    EXPECT_EQ(texts, QStringList({"印刷(&P)...", "次ﾍﾟｰｼﾞ(&N)", "前ﾍﾟｰｼﾞ(&V)", "2 ﾍﾟｰｼﾞ",
                                  "拡大(&B)", "縮小(&S)", "閉じる(&C)"}));
    EXPECT_EQ(Frame()->GetMessageText(), "ﾍﾟｰｼﾞ 1");
    EXPECT_EQ(Preview()->GetBar()->GetPaperText(), "用紙: A4 (210.0 × 297.0 mm)");
}

// The bar's buttons are one more place of the frame's shared actions, as the menus, keys and
// toolbar are: a click triggers the command's action, and a button shows what its action shows.
TEST_F(PreviewTest, TheBarsButtonsSendTheirCommandsThroughTheirActions) {
    StartPreview();
    const std::vector<int> ids = Preview()->GetBar()->GetButtonIds();
    // Without this check an empty id list would let the loop below pass having compared nothing.
    ASSERT_EQ(ids.size(), 7u);
    for (int nID : ids) {
        SCOPED_TRACE(nID);
        QAction* pAction = Frame()->GetCommandActions()->FindAction(nID);
        ASSERT_NE(pAction, nullptr);
        EXPECT_EQ(Button(nID)->text(), pAction->text());
        EXPECT_EQ(Button(nID)->isEnabled(), pAction->isEnabled());
    }
    QAction* pNext = Frame()->GetCommandActions()->FindAction(AFX_ID_PREVIEW_NEXT);
    // Two spies watch the two steps of one click: the action fires, then the frame sends the
    // command. Exactly one of each is wanted; a button that also sent the command by itself would
    // make the second count 2.
    QSignalSpy triggered(pNext, &QAction::triggered);
    QSignalSpy sent(Frame(), &CFrameWnd::commandSent);
    Button(AFX_ID_PREVIEW_NEXT)->click();
    EXPECT_EQ(triggered.count(), 1);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toInt(), AFX_ID_PREVIEW_NEXT);
    EXPECT_EQ(Preview()->GetCurrentPage(), 2);
    // Whatever the action is given, the button shows.
    pNext->setEnabled(false);
    // Read straight from the button and not through Enabled(), whose idle update could set the
    // action's state anew and hide whether the button followed it.
    EXPECT_FALSE(Button(AFX_ID_PREVIEW_NEXT)->isEnabled());
    pNext->setText("x");
    EXPECT_EQ(Button(AFX_ID_PREVIEW_NEXT)->text(), "x");
}

TEST_F(PreviewTest, PagesTurnAndShowOneOrTwo) {
    StartPreview();
    EXPECT_FALSE(Enabled(AFX_ID_PREVIEW_PREV));
    EXPECT_TRUE(Enabled(AFX_ID_PREVIEW_NEXT));
    Button(AFX_ID_PREVIEW_NEXT)->click();
    EXPECT_EQ(Preview()->GetCurrentPage(), 2);
    EXPECT_EQ(Frame()->GetMessageText(), "ﾍﾟｰｼﾞ 2");
    EXPECT_TRUE(Enabled(AFX_ID_PREVIEW_PREV));

    Button(AFX_ID_PREVIEW_NUMPAGE)->click();
    EXPECT_EQ(Preview()->GetPagesShown(), 2);
    EXPECT_EQ(Frame()->GetMessageText(), "ﾍﾟｰｼﾞ 2-3");
    // Two pages from page 2 on are pages 2 and 3, and MaxPage is 3, so there is nothing left to
    // turn to.
    EXPECT_FALSE(Enabled(AFX_ID_PREVIEW_NEXT)) << "page 3 is the last";
    EXPECT_EQ(Button(AFX_ID_PREVIEW_NUMPAGE)->text(), "1 ﾍﾟｰｼﾞ");
    // The count is also held by the application, which outlives the preview view; the next test
    // relies on that to find it again after a restart.
    EXPECT_EQ(m_pApp->m_nNumPreviewPages, 2);

    Button(AFX_ID_PREVIEW_ZOOMIN)->click();
    EXPECT_EQ(Preview()->GetZoomState(), CPreviewView::ZOOM_MIDDLE);
    // Zooming in shows a single page whatever count was chosen, and the count button is disabled
    // until the preview is zoomed out again.
    EXPECT_EQ(Preview()->GetPagesShown(), 1);
    EXPECT_FALSE(Enabled(AFX_ID_PREVIEW_NUMPAGE));
    EXPECT_TRUE(Enabled(AFX_ID_PREVIEW_ZOOMOUT));
    Button(AFX_ID_PREVIEW_ZOOMIN)->click();
    EXPECT_EQ(Preview()->GetZoomState(), CPreviewView::ZOOM_IN);
    EXPECT_FALSE(Enabled(AFX_ID_PREVIEW_ZOOMIN));
    // Two clicks, because the zoom goes back one state at a time: ZOOM_IN, ZOOM_MIDDLE, ZOOM_OUT.
    Button(AFX_ID_PREVIEW_ZOOMOUT)->click();
    Button(AFX_ID_PREVIEW_ZOOMOUT)->click();
    EXPECT_EQ(Preview()->GetZoomState(), CPreviewView::ZOOM_OUT);
    EXPECT_FALSE(Enabled(AFX_ID_PREVIEW_ZOOMOUT));
    // The choice of two pages was kept through the zoom and applies again once the whole pages
    // show.
    EXPECT_EQ(Preview()->GetPagesShown(), 2);
}

TEST_F(PreviewTest, CloseGivesTheViewBackAndThePageCountIsKept) {
    StartPreview();
    Button(AFX_ID_PREVIEW_NUMPAGE)->click();
    Button(AFX_ID_PREVIEW_CLOSE)->click();
    EXPECT_FALSE(Frame()->IsInPreviewMode());
    EXPECT_TRUE(Frame()->GetMenu()->isVisible());
    EXPECT_TRUE(Frame()->GetToolBar()->isVisible());
    EXPECT_TRUE(View()->isVisible());
    EXPECT_EQ(Preview(), nullptr);
    EXPECT_EQ(Frame()->GetMessageText(), LoadResString(AFX_IDS_IDLEMESSAGE));
    Stop();
    // Read after Stop, when the run has ended. The default of 0 tells a missing key from a stored
    // count.
    EXPECT_EQ(GetAppProfile().GetProfileInt("Settings", "PreviewPages", 0), 2);

    // The next run starts with two pages.
    StartPreview();
    EXPECT_EQ(Preview()->GetPagesShown(), 2);
    EXPECT_EQ(Frame()->GetMessageText(), "ﾍﾟｰｼﾞ 1-2");
}

// Preview with a list: pages are the cards the people need, not MaxPage, each card shows its
// person and the serials run on; closing gives the window its own title back.
TEST_F(PreviewTest, PreviewOfAListShowsEachPersonAndEndsWithIt) {
    QTemporaryDir dir;
    QFile csv(dir.filePath("people.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The header names the item that each column fills. The last row leaves its count blank and
    // still gets one card, so the list needs 5 + 6 + 1 = 12 cards.
    csv.write("\xEF\xBB\xBF氏名1,枚数\r\n山田,5\r\n佐藤,6\r\n鈴木,\r\n");
    // Closing flushes the rows to the disk; Load opens the file by its name and would otherwise
    // find it without them.
    csv.close();
    // The design's own text for the item. It must not turn up in the page texts below, where the
    // list's names take its place.
    m_profile.Set("Default", "氏名1", "見本");
    Start();
    m_pApp->GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    CMergeList list;
    ASSERT_TRUE(list.Load(csv.fileName()));
    View()->PrintMerge(list, true);
    ASSERT_NE(Preview(), nullptr);
    // Twelve cards, eight to a sheet; MaxPage says 3.
    EXPECT_EQ(Preview()->GetPrintInfo().GetMaxPage(), 2u);
    QStringList page1;
    for (int i = 1; i <= 5; ++i)
        page1 << QString::number(i) << "山田";
    for (int i = 6; i <= 8; ++i)
        page1 << QString::number(i) << "佐藤";
    // The second person's six cards have the serials 6 to 11 and so run over the sheet's end:
    // three are on page 1, three on page 2, and serial 12 is left for the last person.
    QStringList page2;
    for (int i = 9; i <= 11; ++i)
        page2 << QString::number(i) << "佐藤";
    page2 << "12"
          << "鈴木";
    EXPECT_EQ(PageTexts(1), page1);
    EXPECT_EQ(PageTexts(2), page2);
    Button(AFX_ID_PREVIEW_CLOSE)->click();
    // Delivers the pending deleteLater requests by hand, since no event loop does so inside the
    // test body; the sheet's list pointer is looked at only after that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(View()->m_sheet.GetMerge(), nullptr);
    EXPECT_FALSE(GetAppProfile().HasKey("Default", "MergeFile"))
        << "the dialog stores it, not this";
}

TEST_F(PreviewTest, ClosingTheWindowEndsThePreviewFirst) {
    StartPreview();
    Frame()->close();
    // The frame is still asked after close(), so closing must end the preview without waiting for
    // the window object to be destroyed.
    EXPECT_FALSE(Frame()->IsInPreviewMode());
}

TEST_F(PreviewTest, PagesNumberAsPrintingDoes) {
    StartPreview();
    std::vector<QStringList> printed;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, kA4);
    CPrintInfo info;
    // Asks for printing without the print dialog, which would wait for an answer here.
    info.m_bDirect = true;
    // Fills info for the job and so has to come before the print loop, which works from it.
    View()->OnPreparePrinting(&info);
    RunPrintLoop(View(), &dc, &info);
    // A page record opens a new list and the text records after it go into that list, so the trace
    // has to begin a page before its first text.
    for (const QJsonObject& r : ParseTrace(buffer.data())) {
        if (r["op"].toString() == "page")
            printed.emplace_back();
        else if (r["op"].toString() == "text")
            printed.back() << r["text"].toString();
    }
    ASSERT_EQ(printed.size(), 3u);
    for (int nPage = 1; nPage <= 3; ++nPage)
        EXPECT_EQ(PageTexts(nPage), printed[size_t(nPage - 1)]) << nPage;
    // The loop shows only that preview and printing agree; this pins the number itself, as eight
    // cards on page 1 leave 9 for the start of page 2.
    EXPECT_EQ(PageTexts(2).first(), "9");
}

TEST_F(PreviewTest, ATwoSidedJobShowsFrontsAndBacksInPrintingOrder) {
    m_profile.Set("CurSetting", "Titles", "Default|Ura|");
    // Makes the second design the back of the first; its serial starts with B, which tells backs
    // from fronts in the texts.
    m_profile.Set("Default", "BackTitle", "Ura");
    m_profile.Set("Ura", "シリアル", "B%i");
    Start();
    // Gives the answer about the sides in advance; it has to be in place before the preview
    // command asks.
    AnswerPrintSides({ESides::Duplex, EFlip::LongEdge});
    m_pApp->GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    ASSERT_TRUE(Frame()->SendCommand(ID_FILE_PRINT_PREVIEW));
    ASSERT_NE(Preview(), nullptr);
    // Three sheets of two sides. Odd pages are fronts and even ones backs, so page 6 is the back
    // of sheet 3 and starts with card 2 * 8 + 1 = 17.
    EXPECT_EQ(Preview()->GetPrintInfo().GetMaxPage(), 6);
    EXPECT_EQ(PageTexts(1).first(), "1");
    EXPECT_EQ(PageTexts(2).first(), "B1");
    EXPECT_EQ(PageTexts(3).first(), "9");
    EXPECT_EQ(PageTexts(6).size(), 8);
    EXPECT_EQ(PageTexts(6).first(), "B17");
    // The back of the first card is at the mirrored column: the right one on A4.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, kA4);
    Preview()->RenderPage(&dc, 2);
    const std::vector<QJsonObject> texts = OfKind(ParseTrace(buffer.data()), "text");
    ASSERT_FALSE(texts.empty());
    // Flipping on the long edge swaps left and right, so the back of a card in the left column
    // belongs in the right one. B1 is still drawn first; only its place changes.
    EXPECT_GT(texts.front()["x"].toInt(), 383);
}

TEST_F(PreviewTest, ItemDialogOpenShowsOneCardOverTheGuideGrid) {
    Start();
    // Puts the view in the state it has while the item dialog is open, without showing the dialog.
    // It must be set before the command, as the preview then has one card and not eight.
    View()->SetItemDialogOpen(1);
    m_pApp->GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    ASSERT_TRUE(Frame()->SendCommand(ID_FILE_PRINT_PREVIEW));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, kA4);
    Preview()->RenderPage(&dc, 1);
    const auto records = ParseTrace(buffer.data());
    EXPECT_EQ(Texts(records), QStringList({"1"}));
    int nDotted = 0;
    // The comparison adds 1 for a dotted line and 0 for another.
    for (const QJsonObject& r : OfKind(records, "line"))
        nDotted += r["pen"].toObject()["style"].toString() == "dot";
    EXPECT_GT(nDotted, 10);
}

TEST_F(PreviewTest, MaxPageBelowOneShowsOnePage) {
    // Replaces the fixture's 3 before the start. The count is raised to one page, and with one
    // page there is neither a next page nor a pair to show.
    m_profile.Set("Default", "MaxPage", "0");
    StartPreview();
    EXPECT_EQ(Preview()->GetPrintInfo().GetMaxPage(), 1);
    EXPECT_FALSE(Enabled(AFX_ID_PREVIEW_NEXT));
    EXPECT_FALSE(Enabled(AFX_ID_PREVIEW_NUMPAGE));
}

TEST_F(PreviewTest, PrintButtonClosesThePreviewAndPrints) {
    StartPreview();
    int nDialogs = 0;
    // Stands in for the print dialog: it counts the calls and returns false, as a cancelled dialog
    // would, so that nothing is printed.
    CView::SetPrintDialogHandler([&](CPrintInfo*) {
        ++nDialogs;
        return false;
    });
    Button(AFX_ID_PREVIEW_PRINT)->click();
    EXPECT_FALSE(Frame()->IsInPreviewMode());
    EXPECT_EQ(nDialogs, 1);

    // With the item dialog open, printing is disabled and does not start.
    View()->SetItemDialogOpen(1);
    ASSERT_TRUE(Frame()->SendCommand(ID_FILE_PRINT_PREVIEW));
    Button(AFX_ID_PREVIEW_PRINT)->click();
    EXPECT_FALSE(Frame()->IsInPreviewMode());
    // The count stays at 1: the button still closes the preview, but the disabled command does not
    // reach the dialog.
    EXPECT_EQ(nDialogs, 1);
}

TEST_F(PreviewTest, PaintsTheSheets) {
    StartPreview();
    // A fixed size keeps the sampled points below from depending on the size the window opens
    // with.
    Preview()->resize(600, 500);
    const QImage image = Preview()->viewport()->grab().toImage();
    // Grey workspace at the corner, white paper in the middle.
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() - 40)), QColor(Qt::white));
}

} // namespace

namespace {

TEST_F(PreviewTest, EscClosesAndCtrlWheelZooms) {
    StartPreview();
    CPreviewView* pPreview = Preview();
    const QPointF ptCentre = QRectF(pPreview->viewport()->rect()).center();
    // Sends the event straight to the viewport, and it has been handled when the call returns. An
    // angle of 120 is one notch in Qt; a negative one turns towards the user.
    auto wheel = [&](int nDelta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(ptCentre, pPreview->viewport()->mapToGlobal(ptCentre), QPoint(),
                          QPoint(0, nDelta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pPreview->viewport(), &event);
    };
    EXPECT_EQ(pPreview->GetZoomState(), CPreviewView::ZOOM_OUT);
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(pPreview->GetZoomState(), CPreviewView::ZOOM_MIDDLE);
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(pPreview->GetZoomState(), CPreviewView::ZOOM_IN);
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(pPreview->GetZoomState(), CPreviewView::ZOOM_MIDDLE);
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(pPreview->GetZoomState(), CPreviewView::ZOOM_OUT);
    // Without Ctrl the wheel still turns the pages.
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(pPreview->GetCurrentPage(), 2);
    QTest::keyClick(pPreview, Qt::Key_Escape);
    // Asks the frame again instead of using pPreview, which may no longer point to a live view
    // after Esc.
    EXPECT_EQ(Preview(), nullptr);
    EXPECT_FALSE(Frame()->IsInPreviewMode());
}

} // namespace

namespace {

// The sheet view zooms by Ctrl with +, - and 0 and by Ctrl and the wheel, and keeps its zoom.
TEST_F(AppTest, TheSheetZoomsAndKeepsItsZoom) {
    Start();
    CZarvokView* pView = View();
    // Taken before any zoom key, so it is the resolution at zoom 1.0 that the zoomed value is
    // measured against.
    const double dTrue = pView->ScreenDpiX();
    // The key without Shift: on many keyboards + shares its key with =, and Ctrl with = zooms in
    // as well.
    QTest::keyClick(pView, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(pView->GetZoom(), 1.1);
    EXPECT_DOUBLE_EQ(pView->ScreenDpiX(), dTrue * 1.1);
    QTest::keyClick(pView, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(pView, Qt::Key_Minus, Qt::ControlModifier);
    // One step is 0.1, so two steps down from 1.1 give 0.9.
    EXPECT_DOUBLE_EQ(pView->GetZoom(), 0.9);
    QTest::keyClick(pView, Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(pView->GetZoom(), 1.0);
    const QPointF pt(20, 20);
    QWheelEvent wheel(pt, pView->viewport()->mapToGlobal(pt), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pView->viewport(), &wheel);
    EXPECT_DOUBLE_EQ(pView->GetZoom(), 1.1);
    // The profile holds the zoom as a whole percentage: 1.1 is stored as 110.
    EXPECT_EQ(GetAppProfile().GetProfileString("Settings", "Zoom", ""), "110");
    // The next start shows the sheet as it was left.
    Stop();
    Start();
    // Uses View() afresh, since pView belongs to the run that Stop ended.
    EXPECT_DOUBLE_EQ(View()->GetZoom(), 1.1);
}

// The zoom is a preference of the window: a profile that cannot be written takes no zoom and
// says nothing of it, and the first design change that fails is still told.
TEST_F(AppTest, ZoomOnAProfileThatCannotBeWrittenRaisesNoBox) {
    ASSERT_TRUE(QDir().mkpath(m_profile.Path())); // a directory where the file should be
    Start();
    CZarvokView* pView = View();
    QTest::keyClick(pView, Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(pView, Qt::Key_9, Qt::ControlModifier);
    QTest::keyClick(pView, Qt::Key_0, Qt::ControlModifier);
    // The three keys changed the zoom in the window although none of the changes could be stored.
    EXPECT_DOUBLE_EQ(pView->GetZoom(), 1.0);
    EXPECT_TRUE(m_pApp->m_messages.empty()) << m_pApp->m_messages.join('\n').toStdString();
    // The same profile refuses a design value, and this time a message appears: the silent zoom
    // failures before it have not used up the warning.
    EXPECT_FALSE(GetAppProfile().WriteProfileString("Default", "氏名1", "x"));
    ASSERT_EQ(m_pApp->m_messages.size(), 1);
    EXPECT_TRUE(m_pApp->m_messages.front().startsWith("設定ファイルに書き込めません。\n"));
}

// Ctrl+9 fits the sheet's width to the window, in a narrow window and a wide one, both shorter
// than the sheet: no horizontal scrolling, and no more than 2 % of the width left over.
TEST_F(AppTest, CtrlNineFitsTheSheetsWidth) {
    Start();
    CZarvokView* pView = View();
    for (int nWidth : {500, 1400}) {
        pView->window()->resize(nWidth, 500);
        // Lets the resize reach the view before the key, as the fit is worked out from the
        // viewport's width; the second call lets the scroll bars settle before they are read.
        QApplication::processEvents();
        QTest::keyClick(pView, Qt::Key_9, Qt::ControlModifier);
        QApplication::processEvents();
        // The sheet's size is in hundredths of an inch: 800 units at 96 dpi make 768 pixels.
        const double dSheet = pView->GetTotalSize().cx * pView->ScreenDpiX() / 100.0;
        const int nView = pView->viewport()->width();
        // One pixel is allowed for rounding. In a viewport of 1000 pixels the sheet must be wider
        // than 980 and at most 1001.
        EXPECT_LE(dSheet, nView + 1.0) << nWidth;
        EXPECT_GT(dSheet, nView * 0.98) << nWidth;
        EXPECT_EQ(pView->horizontalScrollBar()->maximum(), 0) << nWidth;
    }
    // The fitted zoom depends on the window, so the stored percentage is compared with the live
    // zoom, as left by the last width, and not with a fixed number.
    EXPECT_EQ(GetAppProfile().GetProfileString("Settings", "Zoom", ""),
              QString::number(int(std::lround(View()->GetZoom() * 100))));
}

} // namespace

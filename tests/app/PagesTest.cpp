// The window's pages of the job (前のページ, 次のページ, PgUp, PgDown, the status bar) and the card
// on the clipboard (コピー as PNG and SVG, 貼り付け into the picture dialog), on the real window.
#include "AppFixture.h"
#include "TestBytes.h"

#include "../view/TraceHelpers.h"
#include "dialogs/PictureDlg.h"
#include "platform/FrameworkIds.h"
#include "platform/MessageBox.h"
#include "platform/StatusBar.h"
#include "res/ResourceIds.h"
#include "settings/MergeList.h"
#include "settings/PictureFolder.h"
#include "settings/ProfileStore.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>

namespace {

using P = CPictureDlg;

// The part of image that is not white, or an empty rectangle.
QRect InkBox(const QImage& image) {
    QRect box;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* pLine = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (qGray(pLine[x]) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QByteArray Png(int nWidth, int nHeight) {
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class PagesTest : public AppTest {
protected:
    void TearDown() override {
        CDialog::SetModalHook({});
        QGuiApplication::clipboard()->clear();
        AppTest::TearDown();
    }
    QString PagePane() const {
        Frame()->UpdateCmdUI();
        CStatusBar* pBar = Frame()->GetStatusBar();
        return pBar->GetPaneText(pBar->CommandToIndex(ID_INDICATOR_PAGE));
    }
    bool Enabled(int nID) const { return Frame()->IsCommandEnabled(nID); }
    // The window as it paints now, in the trace.
    std::vector<QJsonObject> Screen() const {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CTraceDC dc(&buffer, kA4);
        View()->OnPrepareDC(&dc);
        View()->OnDraw(&dc);
        return ParseTrace(buffer.data());
    }
    // zarvok-print's trace of page nPage of the profile (and list).
    std::vector<QJsonObject> Tool(int nPage, const QString& strList = QString()) const {
        QStringList args = {"--profile", m_profile.Path(), "--pages", QString::number(nPage)};
        if (!strList.isEmpty())
            args << "--merge" << strList;
        args << "-";
        QProcess tool;
        tool.start(QStringLiteral(ZARVOK_BIN_DIR) + "/zarvok-print", args);
        EXPECT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return ParseTrace(tool.readAllStandardOutput());
    }
    QString WriteList(int nPeople) const {
        QString strCsv = QStringLiteral("氏名1,電話\n");
        for (int i = 1; i <= nPeople; ++i)
            strCsv += QStringLiteral("人%1,03-0000-%2\n").arg(i).arg(i, 4, 10, QLatin1Char('0'));
        const QString strPath = m_profile.Dir() + "/people.csv";
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(strCsv.toUtf8());
        return strPath;
    }
    void ShowList(const QString& strPath) {
        CMergeList list;
        ASSERT_TRUE(list.Load(strPath));
        View()->m_mergeChoice.strTitle = QStringLiteral("Default");
        View()->m_mergeChoice.strPath = strPath;
        View()->ShowMergeOnScreen(&list);
        Paint();
    }
    void Paint() const {
        View()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    // The pointer over the point (x, y) of the sheet, in hundredths of an inch (y down).
    void PointAt(int x, int y) const {
        const QPoint pt(int(std::lround(x * View()->ScreenDpiX() / 100.0)) -
                            View()->horizontalScrollBar()->value(),
                        int(std::lround(y * View()->ScreenDpiY() / 100.0)) -
                            View()->verticalScrollBar()->value());
        QCursor::setPos(View()->viewport()->mapToGlobal(pt));
    }
    const QMimeData* Clipboard() const { return QGuiApplication::clipboard()->mimeData(); }
};

// A 25-person list on a 2 x 3 sheet with two titles: five pages; page 3 shows people 13 to 18,
// numbered on from the pages before, exactly as the batch tool traces page 3 of the job.
TEST_F(PagesTest, PageThreeOfAListIsTheBatchToolsPageThree) {
    m_profile.Set("Option", "Column", "2");
    m_profile.Set("Option", "Line", "3");
    m_profile.Set("Option", "CurTitle2", "Second");
    m_profile.Set("Default", "シリアル", "No.%i");
    m_profile.Set("Default", "Initial", "1");
    m_profile.Set("Default", "Max", "1000");
    m_profile.Set("Default", "氏名1", "見本");
    m_profile.Set("Second", "シリアル", "S%i");
    m_profile.Set("Second", "肩書き1", "係長");
    m_profile.Set("Second", "肩書き1ypos", "40");
    const QString strList = WriteList(25);
    Start();
    ShowList(strList);
    EXPECT_EQ(View()->GetScreenPageCount(), 5);
    EXPECT_EQ(PagePane(), "ﾍﾟｰｼﾞ 1 / 5");
    EXPECT_FALSE(Enabled(ID_VIEW_PREV_PAGE));
    EXPECT_TRUE(Enabled(ID_VIEW_NEXT_PAGE));
    EXPECT_EQ(Drawing(Screen()), Drawing(Tool(1, strList)));

    EXPECT_TRUE(Frame()->SendCommand(ID_VIEW_NEXT_PAGE));
    EXPECT_TRUE(Frame()->SendCommand(ID_VIEW_NEXT_PAGE));
    Paint();
    EXPECT_EQ(PagePane(), "ﾍﾟｰｼﾞ 3 / 5");
    EXPECT_TRUE(Enabled(ID_VIEW_PREV_PAGE));
    EXPECT_TRUE(Enabled(ID_VIEW_NEXT_PAGE));
    const std::vector<QJsonObject> screen = Screen();
    EXPECT_EQ(Drawing(screen), Drawing(Tool(3, strList)));
    EXPECT_EQ(
        Texts(screen),
        QStringList({"No.13", "人13", "03-0000-0013", "S14", "人14", "係長", "03-0000-0014",
                     "No.15", "人15", "03-0000-0015", "S16", "人16", "係長", "03-0000-0016",
                     "No.17", "人17", "03-0000-0017", "S18", "人18", "係長", "03-0000-0018"}));

    EXPECT_TRUE(Frame()->SendCommand(ID_VIEW_NEXT_PAGE));
    EXPECT_TRUE(Frame()->SendCommand(ID_VIEW_NEXT_PAGE));
    EXPECT_FALSE(Frame()->SendCommand(ID_VIEW_NEXT_PAGE)) << "past the last page";
    Paint();
    EXPECT_EQ(PagePane(), "ﾍﾟｰｼﾞ 5 / 5");
    EXPECT_TRUE(Enabled(ID_VIEW_PREV_PAGE));
    EXPECT_FALSE(Enabled(ID_VIEW_NEXT_PAGE));
    EXPECT_EQ(Texts(Screen()), QStringList({"No.25", "人25", "03-0000-0025"}));

    // The list left: the title's own MaxPage (1) pages, the page clamped to it.
    EXPECT_TRUE(Frame()->SendCommand(ID_INPUT_MERGE_OFF));
    Paint();
    EXPECT_EQ(PagePane(), "ﾍﾟｰｼﾞ 1 / 1");
    EXPECT_FALSE(Enabled(ID_VIEW_PREV_PAGE));
    EXPECT_FALSE(Enabled(ID_VIEW_NEXT_PAGE));
}

// Without a list the job is MaxPage pages of numbered cards; a shorter job clamps the page, and
// the status bar follows the paint without another command.
TEST_F(PagesTest, TheTitlesPagesNumberOnAndClampWhenTheJobGetsShorter) {
    m_profile.Set("Default", "シリアル", "%i");
    m_profile.Set("Default", "Initial", "1");
    m_profile.Set("Default", "Max", "100");
    m_profile.Set("Default", "MaxPage", "4");
    Start();
    Paint();
    EXPECT_EQ(PagePane(), "ﾍﾟｰｼﾞ 1 / 4");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Frame()->SendCommand(ID_VIEW_NEXT_PAGE));
    Paint();
    EXPECT_EQ(Texts(Screen()), Texts(Tool(4)));
    EXPECT_EQ(Texts(Screen()).first(), "25");
    m_profile.Set("Default", "MaxPage", "2");
    View()->UpdateAllViews();
    Paint();
    QCoreApplication::processEvents();
    CStatusBar* pBar = Frame()->GetStatusBar();
    EXPECT_EQ(pBar->GetPaneText(pBar->CommandToIndex(ID_INDICATOR_PAGE)), "ﾍﾟｰｼﾞ 2 / 2");
    EXPECT_EQ(Texts(Screen()).first(), "9");
    EXPECT_FALSE(Enabled(ID_VIEW_NEXT_PAGE));
    // The item dialog's single card is the first card of the page shown.
    View()->SetItemDialogOpen(true);
    EXPECT_EQ(Texts(Screen()), QStringList({"9"}));
    View()->SetItemDialogOpen(false);
}

// PgDown scrolls the sheet; at its bottom it turns to the next page, shown from its top, and
// PgUp at the top to the previous one, shown from its bottom. With no page to go to, the keys
// only scroll.
TEST_F(PagesTest, PageKeysScrollFirstAndTurnThePageAtTheEdge) {
    m_profile.Set("Default", "MaxPage", "2");
    Start();
    Frame()->resize(700, 500);
    QCoreApplication::processEvents();
    View()->setFocus();
    QScrollBar* pBar = View()->verticalScrollBar();
    ASSERT_GT(pBar->maximum(), 0) << "the sheet must be taller than the window";
    QTest::keyClick(View(), Qt::Key_PageDown);
    EXPECT_GT(pBar->value(), 0);
    EXPECT_EQ(View()->GetScreenPage(), 1);
    pBar->setValue(pBar->maximum());
    QTest::keyClick(View(), Qt::Key_PageDown);
    EXPECT_EQ(View()->GetScreenPage(), 2);
    EXPECT_EQ(pBar->value(), 0) << "the next page from its top";
    QTest::keyClick(View(), Qt::Key_PageDown);
    EXPECT_EQ(View()->GetScreenPage(), 2);
    EXPECT_GT(pBar->value(), 0) << "no next page: the key scrolls";
    pBar->setValue(0);
    QTest::keyClick(View(), Qt::Key_PageUp);
    EXPECT_EQ(View()->GetScreenPage(), 1);
    EXPECT_EQ(pBar->value(), pBar->maximum()) << "the previous page from its bottom";
    // The menu's command keeps the place on the sheet.
    pBar->setValue(pBar->maximum() / 2);
    EXPECT_TRUE(Frame()->SendCommand(ID_VIEW_NEXT_PAGE));
    EXPECT_EQ(pBar->value(), pBar->maximum() / 2);
}

// コピー: the card under the pointer, drawn as the page prints it (the batch tool's PNG at 600 dpi,
// cut out at the card), as PNG and SVG; with the pointer off the cards, the first card.
TEST_F(PagesTest, CopyPutsTheCardUnderThePointerOnTheClipboard) {
    m_profile.Set("Default", "シリアル", "No.%i");
    m_profile.Set("Default", "Initial", "5");
    m_profile.Set("Default", "Max", "100");
    m_profile.Set("Default", "氏名1", "山田 太郎");
    m_profile.Set("Default", "氏名1xpos", "40");
    m_profile.Set("Default", "氏名1ypos", "60");
    m_profile.Set("Default", "NoCutLine", "1");
    m_profile.Set("Default", "Line1ex", "300");
    m_profile.Set("Default", "Line1sy", "100");
    m_profile.Set("Default", "Line1ey", "100");
    m_profile.Set("Default", "Line1Width", "3");
    Start();
    Paint();
    QTemporaryDir dir;
    QProcess tool;
    tool.start(QStringLiteral(ZARVOK_BIN_DIR) + "/zarvok-print",
               {"--profile", m_profile.Path(), "--dpi", "600", dir.path() + "/page.png"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // An A4 page at 600 dpi is larger than an image reader takes by default.
    const int nLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1024);
    const QImage page(dir.path() + "/page.png");
    QImageReader::setAllocationLimit(nLimit);
    ASSERT_FALSE(page.isNull());

    const struct {
        const char* pszName;
        int x, y;        // the pointer on the sheet, or -1 off the window
        int nLeft, nTop; // the card's corner on the page
        int nPosition;
    } cases[] = {
        {"second row, second column", 383 + 100, 231 + 100, 383, 231, 4},
        {"first card", 15 + 10, 5 + 10, 15, 5, 1},
        {"between the cards: the first", 378, 100, 15, 5, 1},
        {"pointer off the window", -1, -1, 15, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        if (c.x < 0)
            QCursor::setPos(Frame()->mapToGlobal(QPoint(-50, -50)));
        else
            PointAt(c.x, c.y);
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(Frame()->SendCommand(ID_EDIT_COPY));
        const QMimeData* pData = Clipboard();
        ASSERT_NE(pData, nullptr);
        ASSERT_TRUE(pData->hasFormat("image/png"));
        ASSERT_TRUE(pData->hasFormat("image/svg+xml"));
        const QImage image = QImage::fromData(pData->data("image/png"), "PNG");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(2148, 1296)) << "3.58 x 2.16 inches at 600 dpi";
        EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 600, 0.5);
        EXPECT_NEAR(image.dotsPerMeterY() * 0.0254, 600, 0.5);
        const QImage expected =
            page.copy(c.nLeft * 6, c.nTop * 6, 2148, 1296).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), expected);
        const QRect ink = InkBox(image);
        EXPECT_FALSE(ink.isEmpty());

        // The SVG: a document of the card's size in millimetres, drawing the same card.
        const QByteArray svg = pData->data("image/svg+xml");
        QXmlStreamReader xml(svg);
        ASSERT_TRUE(xml.readNextStartElement());
        EXPECT_EQ(xml.name(), QStringLiteral("svg"));
        EXPECT_NEAR(xml.attributes().value("width").toString().remove("mm").toDouble(), 90.93,
                    0.05);
        EXPECT_NEAR(xml.attributes().value("height").toString().remove("mm").toDouble(), 54.86,
                    0.05);
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        QSvgRenderer renderer(svg);
        ASSERT_TRUE(renderer.isValid());
        QImage drawn(image.size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        QPainter painter(&drawn);
        renderer.render(&painter);
        painter.end();
        const QRect inkSvg = InkBox(drawn);
        EXPECT_LE(std::abs(inkSvg.left() - ink.left()), 12);
        EXPECT_LE(std::abs(inkSvg.top() - ink.top()), 12);
        EXPECT_LE(std::abs(inkSvg.right() - ink.right()), 12);
        EXPECT_LE(std::abs(inkSvg.bottom() - ink.bottom()), 12);
        EXPECT_TRUE(Frame()->GetMessageText().startsWith(
            QStringLiteral("名刺 %1 枚目を画像として").arg(c.nPosition)))
            << Frame()->GetMessageText().toStdString();
    }
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
}

// 貼り付け: enabled only with a picture on the clipboard; the picture dialog opens with it in the
// first free slot and nothing is written until OK, when it goes into the picture folder.
TEST_F(PagesTest, PasteOpensThePictureDialogWithThePicture) {
    Start();
    QGuiApplication::clipboard()->clear();
    Frame()->UpdateCmdUI();
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE)) << "empty";
    QGuiApplication::clipboard()->setText("山田");
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE)) << "text";
    auto* pData = new QMimeData;
    const QByteArray png = Png(200, 100);
    pData->setData("image/png", png);
    QGuiApplication::clipboard()->setMimeData(pData);
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));

    CProfileStore& profile = GetAppProfile();
    int nOpened = 0;
    CDialog::SetModalHook([&](CDialog& dlg) {
        ++nOpened;
        EXPECT_EQ(dlg.GetDlgItemText(P::ControlId(1, P::IDC_NAME)), "(貼り付けた画像)");
        EXPECT_EQ(dlg.GetDlgItemText(P::ControlId(1, P::IDC_WIDTH)), "119");
        EXPECT_EQ(dlg.GetDlgItemText(P::ControlId(1, P::IDC_HEIGHT)), "60");
        EXPECT_EQ(dlg.GetDlgItemText(P::ControlId(2, P::IDC_NAME)), "(なし)");
        EXPECT_EQ(profile.GetProfileString("Default", "Picture1", "<none>"), "<none>")
            << "nothing written before OK";
        if (nOpened == 2)
            qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDOK))->click();
    });
    EXPECT_TRUE(Frame()->SendCommand(ID_EDIT_PASTE)); // cancelled
    EXPECT_EQ(profile.GetProfileString("Default", "Picture1", "<none>"), "<none>");
    EXPECT_TRUE(Frame()->SendCommand(ID_EDIT_PASTE));
    EXPECT_EQ(nOpened, 2);
    const QString strName = profile.GetProfileString("Default", "Picture1", "");
    EXPECT_EQ(strName, CPictureFolder::NameFor(png, "png"));
    QByteArray bytes;
    EXPECT_EQ(CPictureFolder(profile.GetFilePath()).Read(strName, &bytes),
              CPictureFolder::EResult::Ok);
    EXPECT_EQ(bytes, png);

    // Something that only says it is a picture is refused as a chosen file would be, and the
    // dialog does not open.
    auto* pBad = new QMimeData;
    pBad->setData("image/png", "not a picture");
    QGuiApplication::clipboard()->setMimeData(pBad);
    CMessageBox::SetHook([&](const CMessageBoxRecord& record) {
        EXPECT_TRUE(record.strText.contains("(貼り付けた画像)")) << record.strText.toStdString();
    });
    nOpened = 0;
    Frame()->SendCommand(ID_EDIT_PASTE);
    EXPECT_EQ(nOpened, 0);

    // Three pictures already: the user is told to free one, and nothing opens.
    auto* pGood = new QMimeData;
    pGood->setData("image/png", png);
    QGuiApplication::clipboard()->setMimeData(pGood);
    m_profile.Set("Default", "Picture2", strName);
    m_profile.Set("Default", "Picture3", strName);
    QStringList messages;
    CMessageBox::SetHook([&](const CMessageBoxRecord& record) { messages << record.strText; });
    Frame()->SendCommand(ID_EDIT_PASTE);
    EXPECT_EQ(nOpened, 0);
    EXPECT_EQ(
        messages,
        QStringList({"画像は 3 つまでです。画像指定でどれかを外してから貼り付けてください。"}));
    CMessageBox::SetHook({});
}

} // namespace

// The sheet stays paper and the guide stays readable whatever colour scheme the desktop gives
// the program: the window, the single card, the preview and the help, drawn under a light and
// a dark palette and compared pixel by pixel.
#include "AppFixture.h"

#include "platform/FrameworkIds.h"
#include "platform/HelpWindow.h"
#include "platform/PreviewView.h"

#include <QAbstractTextDocumentLayout>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <cmath>
#include <functional>
#include <map>

namespace {

// A dark scheme as the desktop's colour tools give one: light text on dark grey.
QPalette DarkPalette() {
    QPalette pal;
    const QColor colorWindow(53, 53, 53);
    const QColor colorBase(42, 42, 42);
    const QColor colorLink(42, 130, 218);
    // Active and inactive get the same colours, so a grab looks the same whether or not the test
    // window has the focus.
    for (const QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(eGroup, QPalette::Window, colorWindow);
        pal.setColor(eGroup, QPalette::WindowText, Qt::white);
        pal.setColor(eGroup, QPalette::Base, colorBase);
        pal.setColor(eGroup, QPalette::AlternateBase, colorWindow);
        pal.setColor(eGroup, QPalette::Text, Qt::white);
        pal.setColor(eGroup, QPalette::Button, colorWindow);
        pal.setColor(eGroup, QPalette::ButtonText, Qt::white);
        pal.setColor(eGroup, QPalette::Link, colorLink);
        pal.setColor(eGroup, QPalette::Highlight, colorLink);
        pal.setColor(eGroup, QPalette::HighlightedText, Qt::black);
    }
    pal.setColor(QPalette::Disabled, QPalette::Window, colorWindow);
    pal.setColor(QPalette::Disabled, QPalette::Base, colorBase);
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    return pal;
}

// Asks the style, because QApplication::palette() already holds the dark palette by the time
// ExpectPaper calls this.
QPalette LightPalette() {
    return QApplication::style()->standardPalette();
}

// The application's palette for one test, as a colour scheme sets it before the first window.
class CAppPalette {
public:
    // The old palette is saved before the new one replaces it. Construct this before Start(), so
    // that the windows are created under the scheme being tested.
    explicit CAppPalette(const QPalette& pal) : m_palOld(QApplication::palette()) {
        QApplication::setPalette(pal);
    }
    // Puts the old palette back even when an ASSERT leaves the test early, so the scheme does not
    // leak into the next test.
    ~CAppPalette() { QApplication::setPalette(m_palOld); }
    // Changes the scheme while windows are open. The events are processed here so that the windows
    // have taken up the new palette before the caller grabs them.
    void Set(const QPalette& pal) {
        QApplication::setPalette(pal);
        QApplication::processEvents();
    }

private:
    QPalette m_palOld;
};

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. The
// weights add up to 1, so black gives 0 and white 1. The scale is not that of the raw values: grey
// 127 gives about 0.21, not 0.5.
double Luminance(QRgb rgb) {
    const auto channel = [](int n) {
        const double d = n / 255.0;
        // The darkest channel values, up to 10 (10 / 255 = 0.039), take the straight part of the
        // sRGB curve; from 11 on the power applies.
        return d <= 0.04045 ? d / 12.92 : std::pow((d + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// The contrast ratio of two colours, 1 (none) to 21 (black on white).
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The order of the arguments does not matter, since the lighter colour goes on top. The 0.05
    // also keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QRgb MostCommon(const QImage& image) {
    std::map<QRgb, int> counts;
    // Alpha is forced to opaque, so pixels that differ only in alpha count as one colour.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb rgb = 0;
    int nMost = 0;
    for (const auto& [rgbColor, nCount] : counts) {
        // Strictly greater, so on a tie the colour with the lower value wins, as the map is walked
        // in ascending order. An empty image leaves the result at 0.
        if (nCount > nMost) {
            nMost = nCount;
            rgb = rgbColor;
        }
    }
    return rgb;
}

// The contrast of the ink that stands out most from the area's own background.
double InkContrast(const QImage& image) {
    // The background is taken to be the most frequent colour, so the image must be a tight crop in
    // which the letters cover less than what lies behind them.
    const QRgb rgbBack = MostCommon(image);
    // Starts at 1, the ratio of a colour to itself, so a blank crop scores 1 and fails any real
    // limit. Taking the maximum finds the core of a stroke; the blended pixels at its edges
    // contrast less.
    double dMost = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dMost = std::max(dMost, Contrast(rgbBack, image.pixel(x, y)));
    return dMost;
}

int CountPixels(const QImage& image, const std::function<bool(QColor)>& fnMatch) {
    int nCount = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            nCount += fnMatch(QColor(image.pixel(x, y)));
    return nCount;
}

// Gives the sheet known black, red and blue ink, then checks it in two ways: the picture must not
// change with the scheme, and it must really be ink on white. The first check alone would also
// pass for a sheet that is dark under both schemes.
class PaperTest : public AppTest {
protected:
    void SetUp() override {
        m_profile.Set("Default", "氏名1", "山田太郎");
        m_profile.Set("Default", "氏名1xpos", "40");
        m_profile.Set("Default", "氏名1ypos", "60");
        // A blue item and a red decoration line: the profile's colours, not the scheme's.
        m_profile.Set("Default", "電話", "03-1234-5678");
        m_profile.Set("Default", "電話xpos", "40");
        m_profile.Set("Default", "電話ypos", "150");
        // The last number is the colour, with blue in the high byte: 16711680 is 255 * 65536, pure
        // blue.
        m_profile.Set("Default", "電話Font", "-24 0 0 0 700 0 0 0 128 0 0 0 49 16711680");
        m_profile.Set("Default", "電話FontFace", "IPAGothic");
        m_profile.Set("Default", "Line1sx", "20");
        m_profile.Set("Default", "Line1sy", "20");
        m_profile.Set("Default", "Line1ex", "300");
        m_profile.Set("Default", "Line1ey", "20");
        m_profile.Set("Default", "Line1Width", "4");
        // In the same byte order 255 is pure red, which ExpectPaper looks for.
        m_profile.Set("Default", "Line1Col", "255");
    }
    // Pending resizes and repaints are handled first. The fixed format lets two grabs be compared
    // with ==, which also compares the formats.
    QImage Grab(QWidget* pWidget) {
        QApplication::processEvents();
        return pWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The sheet as the window shows it, once under the dark scheme it started with and once
    // under a light one: the same picture, on white (at least nWhitePercent of rcPaper), with
    // the profile's colours.
    void ExpectPaper(CAppPalette* pPalette, QWidget* pWidget, QRect rcPaper,
                     int nWhitePercent = 80) {
        // The caller must have the dark palette set. It is set again after the light grab, so
        // anything the test grabs later is dark too.
        const QImage imageDark = Grab(pWidget);
        pPalette->Set(LightPalette());
        const QImage imageLight = Grab(pWidget);
        pPalette->Set(DarkPalette());
        ASSERT_FALSE(imageDark.isNull());
        // Compares the whole widget, not just rcPaper, so the surroundings must not follow the
        // scheme either.
        EXPECT_TRUE(imageDark == imageLight) << "the scheme changes the sheet";
        const QImage paper = imageDark.copy(rcPaper);
        const int nPixels = paper.width() * paper.height();
        const int nWhite = CountPixels(paper, [](QColor c) { return c == QColor(Qt::white); });
        // Only exact white counts, not blended edges. At 80 percent, an area of 100 x 100 pixels
        // needs more than 8000 white ones.
        EXPECT_GT(nWhite, nPixels * nWhitePercent / 100) << "paper";
        EXPECT_GT(CountPixels(paper, [](QColor c) { return qGray(c.rgb()) < 40; }), 100)
            << "black lines and text";
        EXPECT_GT(
            CountPixels(paper,
                        [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }),
            50)
            << "the red line";
        EXPECT_GT(
            CountPixels(paper,
                        [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }),
            20)
            << "the blue text";
    }
};

TEST_F(PaperTest, TheWindowShowsWhitePaperUnderADarkScheme) {
    CAppPalette palette(DarkPalette());
    Start();
    Frame()->resize(900, 700);
    QWidget* pViewport = View()->viewport();
    ExpectPaper(&palette, pViewport, pViewport->rect());
    // Two pixels in from the bottom right corner, still under the dark scheme that ExpectPaper set
    // back.
    EXPECT_EQ(QColor(Grab(pViewport).pixel(pViewport->width() - 2, pViewport->height() - 2)),
              QColor(Qt::white))
        << "beside the sheet too";
}

TEST_F(PaperTest, TheSingleCardShowsWhitePaperUnderADarkScheme) {
    CAppPalette palette(DarkPalette());
    Start();
    Frame()->resize(900, 700);
    View()->SetItemDialogOpen(true);
    View()->UpdateAllViews();
    QWidget* pViewport = View()->viewport();
    // The card, a fifth of which the guide grid's dots cover.
    const double dDpi = View()->ScreenDpiX();
    // The card is 358 x 216 hundredths of an inch: at 96 dpi, 343 x 207 pixels after truncation.
    // The part outside the viewport is cut off below, as the grab has no pixels there.
    const QRect rcCard(0, 0, int(358 * dDpi / 100), int(216 * dDpi / 100));
    ExpectPaper(&palette, pViewport, rcCard.intersected(pViewport->rect()), 65);
}

TEST_F(PaperTest, ThePreviewShowsWhitePaperUnderADarkScheme) {
    CAppPalette palette(DarkPalette());
    Start();
    // PDF output needs no installed printer, so the preview can open on any machine.
    m_pApp->GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    ASSERT_TRUE(Frame()->SendCommand(ID_FILE_PRINT_PREVIEW));
    CPreviewView* pPreview = CPreviewView::GetPreview(Frame());
    ASSERT_NE(pPreview, nullptr);
    pPreview->resize(700, 900);
    QWidget* pViewport = pPreview->viewport();
    const QImage image = Grab(pViewport);
    // The page: the white that reaches the middle of the window.
    const QPoint ptMiddle(image.width() / 2, image.height() / 2);
    // The search below starts from this pixel and is only meaningful if it lies on the page.
    ASSERT_EQ(QColor(image.pixel(ptMiddle)), QColor(Qt::white));
    QRect rcPage(ptMiddle, QSize(1, 1));
    // Walks outwards until the next pixel is exactly Qt::gray, the colour around the page. Ink on
    // the way does not stop it, and without any grey it ends at the edge of the image.
    while (rcPage.left() > 0 && QColor(image.pixel(rcPage.left() - 1, ptMiddle.y())) != Qt::gray)
        rcPage.setLeft(rcPage.left() - 1);
    while (rcPage.top() > 0 && QColor(image.pixel(ptMiddle.x(), rcPage.top() - 1)) != Qt::gray)
        rcPage.setTop(rcPage.top() - 1);
    // The right edge mirrors the left, as the page is centred: in a 700 pixel wide image, a left
    // edge at 100 gives a right edge at 599. The bottom stays at the middle row, so only the upper
    // half of the page is checked.
    rcPage.setRight(image.width() - 1 - rcPage.left());
    rcPage.setBottom(ptMiddle.y());
    // Two pixels are taken off the left, top and right to keep the page's border out. The bottom
    // edge lies inside the page and needs no margin.
    ExpectPaper(&palette, pViewport, rcPage.adjusted(2, 2, -2, 0));
}

// The first block of the guide that fnMatch picks.
QTextBlock FindBlock(QTextDocument* pDoc, const std::function<bool(const QTextBlock&)>& fnMatch) {
    // Blank blocks are skipped, as they have no ink to measure. If nothing matches, the block
    // returned is invalid, which the caller has to check.
    for (QTextBlock block = pDoc->begin(); block.isValid(); block = block.next()) {
        if (!block.text().trimmed().isEmpty() && fnMatch(block))
            return block;
    }
    return {};
}

bool InTable(const QTextBlock& block) {
    return QTextCursor(block).currentTable() != nullptr;
}

// Counts from 0, the header row. Outside a table it is -1, which matches neither the header case
// nor the cell case.
int TableRow(const QTextBlock& block) {
    QTextTable* pTable = QTextCursor(block).currentTable();
    return pTable ? pTable->cellAt(block.position()).row() : -1;
}

bool IsLink(const QTextBlock& block) {
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        // An anchor without an href is only a target to jump to, not a link the reader sees.
        if (it.fragment().charFormat().isAnchor() &&
            !it.fragment().charFormat().anchorHref().isEmpty())
            return true;
    }
    return false;
}

// A paragraph whose text has a colour of its own, as the guide's notes have.
bool HasOwnColour(const QTextBlock& block) {
    // Headings and table cells are ruled out first, and link fragments are skipped below, so a
    // colour found here belongs to running text.
    if (block.blockFormat().headingLevel() != 0 || InTable(block))
        return false;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (!format.isAnchor() && format.hasProperty(QTextFormat::ForegroundBrush))
            return true;
    }
    return false;
}

// The parameter is true for the dark scheme. Derives from AppTest directly, since the guide needs
// none of PaperTest's card.
class HelpPaperTest : public AppTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HelpPaperTest, EveryKindOfTextInTheGuideStandsOutFromItsBackground) {
    const bool bDark = GetParam();
    CAppPalette palette(bDark ? DarkPalette() : LightPalette());
    Start();
    m_pApp->m_strHelpFilePath = CWinApp::FindHelpFile(ZARVOK_APP_BIN);
    ASSERT_FALSE(m_pApp->m_strHelpFilePath.isEmpty());
    ASSERT_TRUE(Frame()->SendCommand(ID_HELP_INDEX));
    CHelpWindow* pHelp = m_pApp->GetHelpWindow();
    ASSERT_NE(pHelp, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pHelp));
    QTextBrowser* pBrowser = pHelp->GetBrowser();
    QTextDocument* pDoc = pBrowser->document();
    const struct {
        const char* pszKind;
        std::function<bool(const QTextBlock&)> fnMatch;
    } kCases[] = {
        {"title", [](const QTextBlock& b) { return b.blockFormat().headingLevel() == 1; }},
        {"heading", [](const QTextBlock& b) { return b.blockFormat().headingLevel() == 2; }},
        {"subheading", [](const QTextBlock& b) { return b.blockFormat().headingLevel() == 3; }},
        {"paragraph",
         [](const QTextBlock& b) {
             // length() counts the block's closing separator too, so over 40 means at least 40
             // characters of text.
             return b.blockFormat().headingLevel() == 0 && !InTable(b) && !IsLink(b) &&
                    !b.textList() && b.length() > 40;
         }},
        {"link", [](const QTextBlock& b) { return IsLink(b) && !InTable(b); }},
        {"table header", [](const QTextBlock& b) { return TableRow(b) == 0; }},
        {"table cell", [](const QTextBlock& b) { return TableRow(b) == 1; }},
        {"example", [](const QTextBlock& b) { return b.blockFormat().nonBreakableLines(); }},
        {"note", HasOwnColour},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszKind);
        const QTextBlock block = FindBlock(pDoc, c.fnMatch);
        // A kind the guide no longer contains fails here instead of passing unmeasured.
        ASSERT_TRUE(block.isValid());
        // Scrolled to the top of the window, then its first line cut out of the picture: the
        // text on its own background, without the margins around it.
        const QRectF rcBlock = pDoc->documentLayout()->blockBoundingRect(block);
        ASSERT_GT(block.layout()->lineCount(), 0);
        // The line's rectangle is relative to its block and is moved into document coordinates.
        // The natural rectangle covers only the text, not the empty rest of the line.
        const QRectF rcLine =
            block.layout()->lineAt(0).naturalTextRect().translated(rcBlock.topLeft());
        // The scroll bar clamps the value, so a line near the end of the guide may not reach the
        // top. The crop therefore uses the bar's actual value: for a line at 500, a value of 496
        // puts it at y 4, but a maximum of 400 puts it at y 100.
        pBrowser->verticalScrollBar()->setValue(int(rcLine.top()) - 4);
        pBrowser->horizontalScrollBar()->setValue(0);
        const QImage image = pBrowser->viewport()->grab().toImage();
        const QRect rcShown = rcLine.toAlignedRect()
                                  .translated(-pBrowser->horizontalScrollBar()->value(),
                                              -pBrowser->verticalScrollBar()->value())
                                  .intersected(image.rect());
        if (qEnvironmentVariableIsSet("ZARVOK_SAVE_CROPS"))
            image.copy(rcShown).save(
                QStringLiteral("/tmp/crop-%1-%2.png").arg(bDark ? "dark" : "light", c.pszKind));
        // A line that ended up outside the viewport leaves an empty crop, which would say nothing
        // about its contrast.
        ASSERT_GT(rcShown.height(), 4) << qPrintable(block.text());
        // 4.5 is the WCAG AA minimum for text of normal size; the larger headings are held to it
        // as well.
        EXPECT_GE(InkContrast(image.copy(rcShown)), 4.5) << qPrintable(block.text());
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, HelpPaperTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Becomes the suffix of the test's name, so a failure shows which
                             // scheme it came from.
                             return std::string(info.param ? "Dark" : "Light");
                         });

} // namespace

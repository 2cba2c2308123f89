// The hit test against the sheet's own drawing: for each layout, every text the trace shows is
// found where it was drawn, on the card and title it was drawn for; lines by their body and
// ends, pictures and codes by their boxes; gaps and margins are no card.
#include "TraceHelpers.h"

#include "view/CardHitTest.h"

#include <gtest/gtest.h>

namespace {

struct CLayoutCase {
    const char* pszName;
    CCardLayout layout;
    bool bSingleCard;
    bool bTwoTitles;
};

// The odd column count shows that the title follows the column and not the card's running
// position: position 3 is odd, but with three columns it is column 0 again and has the first
// title. With no gaps, neighbouring cards share an edge.
const CLayoutCase kLayouts[] = {
    {"standard", CCardLayout{}, false, false},
    {"two titles, three columns", {3, 2, 300, 180, 10, 10, 10, 10}, false, true},
    {"wide gaps", {2, 3, 250, 150, 40, 60, 30, 20}, false, true},
    {"no gaps", {4, 2, 200, 120, 0, 0, 0, 0}, false, true},
    {"single card", CCardLayout{}, true, true},
};

CCardDesign DesignFor(const CLayoutCase& c) {
    CCardDesign design;
    design.layout = c.layout;
    // %i is replaced by the card's number, so the drawn text is not strText, and its width has to
    // be measured from the text in the trace.
    design.title.items[0].strText = QStringLiteral("%i番");
    design.title.serial = {7, 999};
    design.title.items[1].strText = QStringLiteral("山田 太郎");
    design.title.items[1].nX = 40;
    design.title.items[1].nY = 60;
    design.title.items[4].strText = QStringLiteral("Tel 03-1234");
    design.title.items[4].nX = 120;
    design.title.items[4].nY = 100;
    // Copied once the first title is complete, so that its texts and numbers come along. Item 1
    // then gets another place and item 4 another text, so that a hit taken for the wrong title
    // gives a place or a width that does not fit the trace.
    if (c.bTwoTitles) {
        design.title2 = design.title;
        design.title2.strName = QStringLiteral("Second");
        design.title2.items[1].nX = 10;
        design.title2.items[1].nY = 20;
        design.title2.items[4].strText = QStringLiteral("裏面の項目");
    } else {
        design.title2 = design.title;
    }
    return design;
}

// The sheet's own drawing gives the expected places, independent of the hit test. y falls down the
// page, so the rectangle's top, 100, is greater than its bottom, -3000.
std::vector<QJsonObject> Draw(const CCardDesign& design, bool bSingleCard) {
    CCardSheet sheet;
    sheet.SetDesign(design);
    sheet.SetSingleCard(bSingleCard);
    return TraceDraw(sheet, false, {-100, 100, 3000, -3000});
}

class CardHitTestLayouts : public ::testing::TestWithParam<CLayoutCase> {};

} // namespace

TEST_P(CardHitTestLayouts, EveryDrawnTextIsFoundOnItsCardAndTitle) {
    const CLayoutCase& c = GetParam();
    const CCardDesign design = DesignFor(c);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, kA4);
    const CCardHitTest hitTest(design, c.bSingleCard, &dc);
    int nTexts = 0;
    for (const QJsonObject& r : OfKind(Draw(design, c.bSingleCard), "text")) {
        // Two units right and down of where the text was drawn is inside its box, and with a slop
        // of 0 nothing nearby can answer in its place.
        const CPoint pt{r["x"].toInt() + 2, r["y"].toInt() - 2};
        const CCardHit hit = hitTest.HitTest(pt, 0);
        // An ASSERT, since nIndex picks one of the title's items below, which makes no sense for
        // another kind of hit.
        ASSERT_EQ(hit.eKind, EHitKind::Item) << c.pszName << " at " << pt.x << "," << pt.y;
        const CTitleDesign& title = hitTest.TitleOf(hit);
        const CItemDesign& item = title.items[size_t(hit.nIndex)];
        // The card's corner plus the item's place is where the text was drawn.
        const CPoint ptCard = hitTest.CardOrigin(hit.nRow, hit.nColumn);
        EXPECT_EQ(ptCard.x + item.nX, r["x"].toInt()) << c.pszName;
        EXPECT_EQ(ptCard.y - item.nY, r["y"].toInt()) << c.pszName;
        EXPECT_EQ(hit.bSecond, hit.nColumn % 2 == 1);
        if (c.bSingleCard) {
            EXPECT_EQ(hit.nRow, 0);
            EXPECT_EQ(hit.nColumn, 0);
            EXPECT_FALSE(hit.bSecond);
        }
        // The box reaches as far as the text is wide.
        const CRect rc = hitTest.ElementRect(hit);
        EXPECT_EQ(rc.right - rc.left,
                  CCardSheet::MeasureItemExtent(&dc, item, r["text"].toString()).cx)
            << c.pszName;
        // Another item may lie past the right edge, so this rules out the same index and does not
        // ask for None.
        EXPECT_EQ(hitTest.HitTest({rc.right + 2, pt.y}, 0).eKind == EHitKind::Item &&
                      hitTest.HitTest({rc.right + 2, pt.y}, 0).nIndex == hit.nIndex,
                  false);
        ++nTexts;
    }
    // Three items have text, so three columns by two rows need 18. Without this count an empty
    // trace would skip the loop and pass. A column count below 1 is taken as 1.
    const int nCards = c.bSingleCard ? 1 : std::max(c.layout.nColumns, 1) * c.layout.nLines;
    EXPECT_EQ(nTexts, 3 * nCards) << c.pszName;
}

TEST_P(CardHitTestLayouts, GapsAndMarginsAreNoCard) {
    const CLayoutCase& c = GetParam();
    const CCardDesign design = DesignFor(c);
    const CCardHitTest hitTest(design, c.bSingleCard, nullptr);
    const CCardLayout& l = design.layout;
    // Just outside the first card's left and top edges.
    EXPECT_FALSE(hitTest.CardAt({int(CardLeftX(l, 0)) - 1, int(CardTopY(l, 0)) - 5}).IsCard());
    EXPECT_FALSE(hitTest.CardAt({int(CardLeftX(l, 0)) + 5, int(CardTopY(l, 0)) + 1}).IsCard());
    // The corners of the first card are on it.
    const CCardHit corner = hitTest.CardAt({int(CardLeftX(l, 0)), int(CardTopY(l, 0))});
    EXPECT_TRUE(corner.IsCard());
    EXPECT_EQ(corner.nRow, 0);
    EXPECT_EQ(corner.nColumn, 0);
    // The far edges belong to the card as well. Without gaps this corner is shared with the
    // neighbours, so the row and column are left unchecked.
    const CCardHit far =
        hitTest.CardAt({int(CardLeftX(l, 0)) + l.nWidth, int(CardTopY(l, 0)) - l.nHeight});
    EXPECT_TRUE(far.IsCard());
    // A gap of 10 is probed 5 past the edge. A gap of 1 can't be probed this way: 1 / 2 is 0,
    // which lands on the first card's right edge, and that is still on the card.
    if (l.nGapLR > 1 && !c.bSingleCard && l.nColumns > 1) {
        const int xGap = int(CardLeftX(l, 0)) + l.nWidth + l.nGapLR / 2;
        EXPECT_FALSE(hitTest.CardAt({xGap, int(CardTopY(l, 0)) - 5}).IsCard());
        const CCardHit second = hitTest.CardAt({int(CardLeftX(l, 1)) + 1, int(CardTopY(l, 0)) - 5});
        EXPECT_EQ(second.nColumn, 1);
        EXPECT_TRUE(second.bSecond);
    }
    if (l.nGap > 1 && !c.bSingleCard && l.nLines > 1) {
        const int yGap = int(CardTopY(l, 0)) - l.nHeight - l.nGap / 2;
        EXPECT_FALSE(hitTest.CardAt({int(CardLeftX(l, 0)) + 5, yGap}).IsCard());
    }
    // Past the last card.
    const std::int64_t nLastColumn = c.bSingleCard ? 0 : std::max(l.nColumns, 1) - 1;
    const std::int64_t nLastRow = c.bSingleCard ? 0 : l.nLines - 1;
    EXPECT_FALSE(
        hitTest
            .CardAt({int(CardLeftX(l, nLastColumn)) + l.nWidth + 1, int(CardTopY(l, nLastRow)) - 5})
            .IsCard());
    EXPECT_FALSE(
        hitTest.CardAt({int(CardLeftX(l, 0)) + 5, int(CardTopY(l, nLastRow)) - l.nHeight - 1})
            .IsCard());
}

// Runs the two tests above once for each of the five layouts; a new row in kLayouts needs no
// further code.
INSTANTIATE_TEST_SUITE_P(Layouts, CardHitTestLayouts, ::testing::ValuesIn(kLayouts));

namespace {

// One standard card with a line, a picture under the texts and a code.
class CardHitTest : public ::testing::Test {
protected:
    CCardDesign m_design;
    QBuffer m_buffer;
    std::unique_ptr<CTraceDC> m_pDC;
    void SetUp() override {
        m_buffer.open(QIODevice::WriteOnly);
        m_pDC = std::make_unique<CTraceDC>(&m_buffer, kA4);
        // The text starts at (100, 50), inside the picture's box from (90, 40) to (290, 100). The
        // line lies level at y 120, and the code's box goes from (250, 140) to (310, 200), so both
        // are clear of the picture.
        m_design.title.items[1].strText = QStringLiteral("山田");
        m_design.title.items[1].nX = 100;
        m_design.title.items[1].nY = 50;
        m_design.title.lines[0] = {20, 120, 300, 120, 2, 0};
        CPictureDesign picture;
        picture.strSource = QStringLiteral("a.png");
        picture.nX = 90;
        picture.nY = 40;
        picture.nWidth = 200;
        picture.nHeight = 60;
        m_design.title.pictures.push_back(picture);
        CCodeDesign code;
        code.nX = 250;
        code.nY = 140;
        code.nSize = 60;
        m_design.title.codes.push_back(code);
        m_design.title2 = m_design.title;
    }
    // A point of card (0, 0), right and down from its corner as the profile counts.
    CPoint OnCard(int x, int y) const {
        return {int(CardLeftX(m_design.layout, 0)) + x, int(CardTopY(m_design.layout, 0)) - y};
    }
    // Builds a new hit test on each call, so a test may change m_design between two calls.
    CCardHit Hit(int x, int y, int nSlop = 3) const {
        return CCardHitTest(m_design, false, m_pDC.get()).HitTest(OnCard(x, y), nSlop);
    }
};

} // namespace

TEST_F(CardHitTest, LinesByTheirEndsAndBodyWithinTheSlop) {
    // The ends win over the body, which passes through them too. (160, 123) is 3 off the line and
    // still within the slop; (160, 125) is 5 off and is not. (10, 120) is level with the line but
    // 10 before its start, so the line must not be taken as endless.
    struct {
        int x, y;
        EHitKind eKind;
        EHitPart ePart;
    } const cases[] = {
        {20, 120, EHitKind::Line, EHitPart::Start},  {22, 118, EHitKind::Line, EHitPart::Start},
        {300, 120, EHitKind::Line, EHitPart::End},   {298, 122, EHitKind::Line, EHitPart::End},
        {160, 120, EHitKind::Line, EHitPart::Whole}, {160, 123, EHitKind::Line, EHitPart::Whole},
        {160, 125, EHitKind::None, EHitPart::Whole}, {10, 120, EHitKind::None, EHitPart::Whole},
    };
    for (const auto& c : cases) {
        const CCardHit hit = Hit(c.x, c.y);
        EXPECT_EQ(hit.eKind, c.eKind) << c.x << "," << c.y;
        if (c.eKind == EHitKind::Line) {
            EXPECT_EQ(hit.ePart, c.ePart) << c.x << "," << c.y;
            EXPECT_EQ(hit.nIndex, 0);
        }
    }
}

TEST_F(CardHitTest, TextsOverPicturesUnderThemAndTheCodeOverAll) {
    // The text lies on the picture, which is under the texts.
    EXPECT_EQ(Hit(105, 55).eKind, EHitKind::Item);
    EXPECT_EQ(Hit(105, 55).nIndex, 1);
    EXPECT_EQ(Hit(280, 90).eKind, EHitKind::Picture);
    m_design.title.pictures[0].bOver = true;
    EXPECT_EQ(Hit(105, 55).eKind, EHitKind::Picture);
    // The code's box, from its corner, a side long.
    EXPECT_EQ(Hit(251, 141).eKind, EHitKind::Code);
    // One unit inside the far corner at (310, 200). At x 311 the hit is gone even with the slop of
    // 3: the slop widens lines, but not the code's box.
    EXPECT_EQ(Hit(309, 199).eKind, EHitKind::Code);
    EXPECT_EQ(Hit(311, 199).eKind, EHitKind::None);
    const CCardHitTest hitTest(m_design, false, m_pDC.get());
    const CRect rc = hitTest.ElementRect(Hit(251, 141));
    EXPECT_EQ(rc, (CRect{OnCard(250, 140).x, OnCard(250, 140).y, OnCard(310, 200).x,
                         OnCard(310, 200).y}));
}

TEST_F(CardHitTest, EmptyItemsAndEmptyLinesAreNotThere) {
    m_design.title.lines[0] = CLineDesign();
    m_design.title.items[1].strText.clear();
    EXPECT_EQ(Hit(20, 120).eKind, EHitKind::None);
    // With its text cleared the item no longer covers the picture beneath it.
    EXPECT_EQ(Hit(105, 55).eKind, EHitKind::Picture);
    // A hit of kind None still tells whether the point is on a card.
    EXPECT_TRUE(Hit(20, 120).IsCard());
}

TEST(CardHitTestSerial, CardsPastTheLastNumberHaveNoItems) {
    // Two numbered titles, numbers 1 to 5: the sixth card on stops at its serial item.
    CCardDesign design;
    design.title.items[0].strText = QStringLiteral("No.%i");
    design.title.serial = {1, 5};
    design.title.items[1].strText = QStringLiteral("山田");
    design.title.items[1].nX = 40;
    design.title.items[1].nY = 60;
    design.title2 = design.title;
    design.title2.strName = QStringLiteral("Second");
    const std::vector<QJsonObject> texts = OfKind(Draw(design, false), "text");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, kA4);
    const CCardHitTest hitTest(design, false, &dc);
    int nCardsWithItems = 0;
    for (int r = 0; r < design.layout.nLines; ++r) {
        for (int c = 0; c < design.layout.nColumns; ++c) {
            const CPoint ptCard = hitTest.CardOrigin(r, c);
            const CCardHit hit = hitTest.HitTest({ptCard.x + 42, ptCard.y - 62}, 0);
            // Whether the item is there is read from the trace, so the expectation does not repeat
            // the hit test's own rule.
            bool bDrawn = false;
            for (const QJsonObject& t : texts)
                bDrawn =
                    bDrawn || (t["x"].toInt() == ptCard.x + 40 && t["y"].toInt() == ptCard.y - 60);
            EXPECT_EQ(hit.eKind == EHitKind::Item, bDrawn) << r << "," << c;
            // The numbers run along the rows and through both titles: card (2, 1) has 2 * 2 + 1 +
            // 1 = 6, past the last number, 5. Item 1 has no %i but is gone there too, because the
            // card stops at item 0. CardSerial itself goes on counting past 5.
            EXPECT_EQ(hitTest.CardSerial(hit), r * 2 + c + 1);
            nCardsWithItems += bDrawn;
        }
    }
    EXPECT_EQ(nCardsWithItems, 5);
}

TEST(CardHitTestText, TheBoxIsThatOfTheTextTheCardsShow) {
    CCardDesign design;
    design.title.items[1].strText = QStringLiteral("山田");
    design.title.items[1].nX = 40;
    design.title.items[1].nY = 60;
    design.title.items[2].nX = 40;
    design.title.items[2].nY = 100;
    design.title2 = design.title;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, kA4);
    CCardHitTest hitTest(design, false, &dc);
    const CPoint ptCard = hitTest.CardOrigin(0, 0);
    // 160 units right of the item's start, past the end of its two characters. ptEmpty is 2 units
    // inside item 2's place, but with no text that item has no box to hit.
    const CPoint ptFar{ptCard.x + 200, ptCard.y - 62};
    const CPoint ptEmpty{ptCard.x + 42, ptCard.y - 102};
    EXPECT_EQ(hitTest.HitTest(ptFar, 0).eKind, EHitKind::None);
    EXPECT_EQ(hitTest.HitTest(ptEmpty, 0).eKind, EHitKind::None);
    // On the first card, a person's long name, and a text for an item the title leaves empty;
    // the second card's person has neither.
    hitTest.SetTextSource([](std::int64_t nPosition, const CItemDesign& item) {
        // Giving back strText keeps the title's own text, so cards other than the first are as
        // before. The source is asked for items with an empty strText too; otherwise item 2 could
        // not get a box.
        if (nPosition != 0)
            return item.strText;
        return item.strName == "氏名1"   ? QStringLiteral("寿限無寿限無五劫の擦り切れ")
               : item.strName == "氏名2" ? QStringLiteral("Jugemu")
                                         : item.strText;
    });
    EXPECT_EQ(hitTest.HitTest(ptFar, 0).eKind, EHitKind::Item);
    EXPECT_EQ(hitTest.HitTest(ptEmpty, 0).nIndex, 2);
    const CPoint ptSecond = hitTest.CardOrigin(0, 1);
    EXPECT_EQ(hitTest.HitTest({ptSecond.x + 200, ptSecond.y - 62}, 0).eKind, EHitKind::None);
    EXPECT_EQ(hitTest.HitTest({ptSecond.x + 42, ptSecond.y - 102}, 0).eKind, EHitKind::None);
}

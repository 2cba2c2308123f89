// The editor's moves: kept on the card, written once per drag and once per key with the keys
// that change, and centimetre keys that carry their rest.
#include "TempProfile.h"
#include "TraceHelpers.h"

#include "settings/ProfileStore.h"
#include "view/CardEditor.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using CPlace = CCardEditor::CPlace;

TEST(CardEditorMove, KeepsEveryPlaceOnTheCard) {
    // A place is its number of points, then the x values and the y values. With one point the
    // second slot takes no part: in the first row 60 - 26 = 34, while the unused y stays 0 instead
    // of turning into -26.
    struct {
        CPlace place;
        int dx, dy;
        CPlace moved;
        // True as soon as part of the move is lost: 340 + 30 = 370 is cut to 358. In the first
        // line row 300 reaches 358 after 58 of the 100 units, so the other end goes from 20 to 78;
        // in the second, y 100 reaches 0 after 100 of 150, so 120 becomes 20.
        bool bClamped;
    } const cases[] = {
        {{1, {40, 0}, {60, 0}}, 52, -26, {1, {92, 0}, {34, 0}}, false},
        {{1, {40, 0}, {60, 0}}, -50, 0, {1, {0, 0}, {60, 0}}, true},
        {{1, {340, 0}, {200, 0}}, 30, 30, {1, {358, 0}, {216, 0}}, true},
        // A line keeps its shape: the end that reaches the edge first stops both.
        {{2, {20, 300}, {120, 120}}, 100, 0, {2, {78, 358}, {120, 120}}, true},
        {{2, {20, 300}, {120, 100}}, 0, -150, {2, {20, 300}, {20, 0}}, true},
        // A place already off the card is not pulled back; moving back in is free.
        {{1, {400, 0}, {10, 0}}, 5, 0, {1, {400, 0}, {10, 0}}, true},
        {{1, {400, 0}, {10, 0}}, -100, 0, {1, {300, 0}, {10, 0}}, false},
    };
    for (const auto& c : cases) {
        bool bClamped = false;
        const CPlace moved = CCardEditor::MovePlace(c.place, c.dx, c.dy, 358, 216, &bClamped);
        EXPECT_TRUE(moved == c.moved) << c.place.x[0] << " by " << c.dx << "," << c.dy << ": "
                                      << moved.x[0] << "," << moved.y[0];
        EXPECT_EQ(bClamped, c.bClamped) << c.place.x[0] << " by " << c.dx << "," << c.dy;
    }
}

TEST(CardEditorMove, TenStepsOfATenthOfAMillimetreMakeAMillimetre) {
    // 1 mm is 3.937 units: four, and ten tenths taken one by one end there too.
    EXPECT_EQ(CCardEditor::TenthsOfMmToUnits(10), 4);
    // 91 mm is 358.27 units and 55 mm is 216.54, so the result is rounded to the nearest unit, not
    // cut. A negative length rounds the same way: -3.937 becomes -4.
    EXPECT_EQ(CCardEditor::TenthsOfMmToUnits(910), 358);
    EXPECT_EQ(CCardEditor::TenthsOfMmToUnits(550), 217);
    EXPECT_EQ(CCardEditor::TenthsOfMmToUnits(-10), -4);
    int nSum = 0;
    // Each step is the difference of two rounded totals, so the sum folds up to the value for 10
    // less the value for 0. Rounding each tenth by itself, 0.3937 units, would give 0 ten times
    // over.
    for (int i = 0; i < 10; ++i)
        nSum += CCardEditor::TenthsOfMmToUnits(i + 1) - CCardEditor::TenthsOfMmToUnits(i);
    EXPECT_EQ(nSum, 4);
}

class CardEditorTest : public ::testing::Test {
protected:
    CTempProfile m_profile;
    QBuffer m_buffer;
    std::unique_ptr<CTraceDC> m_pDC;
    CCardEditor m_editor;

    void SetUp() override {
        m_buffer.open(QIODevice::WriteOnly);
        m_pDC = std::make_unique<CTraceDC>(&m_buffer, kA4);
        m_profile.Set("Default", "氏名1", "山田");
        m_profile.Set("Default", "氏名1xpos", "40");
        m_profile.Set("Default", "氏名1ypos", "60");
        m_profile.Set("Default", "Line2sx", "20");
        m_profile.Set("Default", "Line2sy", "150");
        m_profile.Set("Default", "Line2ex", "300");
        m_profile.Set("Default", "Line2ey", "150");
    }
    // The view's point of (x, y) on the card at (nRow, nColumn), right and down from its corner.
    QPointF At(int x, int y, int nRow = 0, int nColumn = 0) const {
        // y is subtracted because the view's y grows upwards, while the profile counts down from
        // the card's top.
        const CCardLayout layout = ReadAppDesign().layout;
        return QPointF(double(CardLeftX(layout, nColumn) + x), double(CardTopY(layout, nRow) - y));
    }
    bool Select(const QPointF& pt) {
        return m_editor.Select(ReadAppDesign(), false, m_pDC.get(), pt, 3, GetAppProfile());
    }
    QString Get(const QString& strSection, const QString& strKey) {
        return GetAppProfile().GetProfileString(strSection, strKey, "-");
    }
    // The store leaves the former file here when it replaces it. After two writes this would hold
    // the state between them, so a match with the bytes from before a move shows a single write.
    // If the file can't be opened the result is empty, which matches no filled profile.
    QByteArray Backup() const {
        QFile file(m_profile.Dir() + "/.zarvok.ini~");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(CardEditorTest, ADragWritesTheItemsPlaceOnceOnRelease) {
    ASSERT_TRUE(Select(At(42, 62, 1, 1)));
    EXPECT_EQ(m_editor.GetName(), "氏名1");
    const QByteArray before = m_profile.ReadBytes();
    EXPECT_EQ(m_editor.DragTo(At(60, 70, 1, 1)), CCardEditor::EMove::Moved);
    // The drag counts from the press at (42, 62), not from the item's corner: 94 - 42 = 52 and 88
    // - 62 = 26 take (40, 60) to (92, 86).
    EXPECT_EQ(m_editor.DragTo(At(94, 88, 1, 1)), CCardEditor::EMove::Moved);
    // Nothing is written while the button is down; the cards show it all the same.
    EXPECT_EQ(m_profile.ReadBytes(), before);
    // The profile still has the old place, so the design read here has it too until ApplyDrag puts
    // in the pending one. The card is in the second column, but with no CurTitle2 set the keys
    // written are those of Default.
    CCardDesign design = ReadAppDesign();
    m_editor.ApplyDrag(&design);
    EXPECT_EQ(design.title.items[1].nX, 92);
    EXPECT_EQ(design.title.items[1].nY, 86);
    bool bWritten = false;
    EXPECT_TRUE(m_editor.EndDrag(GetAppProfile(), &bWritten));
    EXPECT_TRUE(bWritten);
    EXPECT_EQ(Get("Default", "氏名1xpos"), "92");
    EXPECT_EQ(Get("Default", "氏名1ypos"), "86");
    // One write: the file it replaced is the one before the drag.
    EXPECT_EQ(Backup(), before);
}

TEST_F(CardEditorTest, AClickWithoutMovingWritesNothing) {
    ASSERT_TRUE(Select(At(42, 62)));
    const QByteArray before = m_profile.ReadBytes();
    // Starts as true so that the false below must come from EndDrag. The return value is true all
    // the same: having nothing to write is no failure.
    bool bWritten = true;
    EXPECT_TRUE(m_editor.EndDrag(GetAppProfile(), &bWritten));
    EXPECT_FALSE(bWritten);
    EXPECT_EQ(m_profile.ReadBytes(), before);
}

TEST_F(CardEditorTest, ALinesEndMovesAloneAndTheWholeLineMovesBoth) {
    // The press is on the end point itself, so the drag of 20 and 40 is added to the end keys and
    // the start keys keep their values.
    ASSERT_TRUE(Select(At(300, 150)));
    EXPECT_EQ(m_editor.GetName(), "装飾線2 の終点");
    m_editor.DragTo(At(320, 190));
    bool bWritten = false;
    m_editor.EndDrag(GetAppProfile(), &bWritten);
    EXPECT_EQ(Get("Default", "Line2sx"), "20");
    EXPECT_EQ(Get("Default", "Line2sy"), "150");
    EXPECT_EQ(Get("Default", "Line2ex"), "320");
    EXPECT_EQ(Get("Default", "Line2ey"), "190");

    // Halfway along the line as just written, from (20, 150) to (320, 190). Select reads the
    // design anew, so it finds the line there.
    ASSERT_TRUE(Select(At(170, 170)));
    EXPECT_EQ(m_editor.GetName(), "装飾線2");
    m_editor.DragTo(At(180, 160));
    m_editor.EndDrag(GetAppProfile(), &bWritten);
    EXPECT_EQ(Get("Default", "Line2sx"), "30");
    EXPECT_EQ(Get("Default", "Line2sy"), "140");
    EXPECT_EQ(Get("Default", "Line2ex"), "330");
    EXPECT_EQ(Get("Default", "Line2ey"), "180");
}

TEST_F(CardEditorTest, ADragPastTheEdgeStopsThere) {
    ASSERT_TRUE(Select(At(42, 62)));
    EXPECT_EQ(m_editor.DragTo(At(-500, 62)), CCardEditor::EMove::Clamped);
    EXPECT_EQ(m_editor.GetPlace().x[0], 0);
    EXPECT_EQ(m_editor.GetPlace().y[0], 60);
    bool bWritten = false;
    m_editor.EndDrag(GetAppProfile(), &bWritten);
    EXPECT_EQ(Get("Default", "氏名1xpos"), "0");
    EXPECT_EQ(Get("Default", "氏名1ypos"), "60");
}

TEST_F(CardEditorTest, KeysMoveByOneOrTenAndStopAtTheEdge) {
    ASSERT_TRUE(Select(At(42, 62)));
    bool bWritten = false;
    m_editor.EndDrag(GetAppProfile(), &bWritten);
    struct {
        int nRight, nDown;
        bool bLarge;
        const char* pszX;
        const char* pszY;
        CCardEditor::EMove eMove;
    } const steps[] = {
        {1, 0, false, "41", "60", CCardEditor::EMove::Moved},
        {0, 1, true, "41", "70", CCardEditor::EMove::Moved},
        {-1, 0, true, "31", "70", CCardEditor::EMove::Moved},
        {0, -1, false, "31", "69", CCardEditor::EMove::Moved},
        {-1, 0, true, "21", "69", CCardEditor::EMove::Moved},
        {-1, 0, true, "11", "69", CCardEditor::EMove::Moved},
        {-1, 0, true, "1", "69", CCardEditor::EMove::Moved},
        // Part of the way, then not at all.
        {-1, 0, true, "0", "69", CCardEditor::EMove::Stopped},
        {-1, 0, false, "0", "69", CCardEditor::EMove::Stopped},
    };
    // The steps build on each other, as each reads the design the last one wrote. From 1, ten to
    // the left ends at 0 and counts as Stopped although the place changed; the next key starts at
    // 0 and changes nothing.
    for (const auto& s : steps) {
        const QByteArray before = m_profile.ReadBytes();
        EXPECT_EQ(
            m_editor.Nudge(ReadAppDesign(), s.nRight, s.nDown, s.bLarge, false, GetAppProfile()),
            s.eMove);
        EXPECT_EQ(Get("Default", "氏名1xpos"), s.pszX);
        EXPECT_EQ(Get("Default", "氏名1ypos"), s.pszY);
        // A key that moved is one write; one that could not writes nothing.
        if (m_profile.ReadBytes() != before) {
            EXPECT_EQ(Backup(), before);
        }
    }
}

TEST_F(CardEditorTest, CentimetreKeysCarryTheirRest) {
    ASSERT_TRUE(Select(At(42, 62)));
    bool bWritten = false;
    m_editor.EndDrag(GetAppProfile(), &bWritten);
    QStringList xs;
    for (int i = 0; i < 10; ++i) {
        // The last flag makes the step a tenth of a millimetre. The profile holds whole units, so
        // the rest has to stay in the editor between keys: two keys add up to 0.787, which rounds
        // to 1 and gives 41; three add up to 1.18, and the place stays at 41.
        m_editor.Nudge(ReadAppDesign(), 1, 0, false, true, GetAppProfile());
        xs << Get("Default", "氏名1xpos");
    }
    // 0.3937 units a key: the place moves when the sum reaches the next unit.
    EXPECT_EQ(xs.join(','), "40,41,41,42,42,42,43,43,44,44");
    m_editor.Nudge(ReadAppDesign(), 0, 1, true, true, GetAppProfile());
    EXPECT_EQ(Get("Default", "氏名1ypos"), "64");
}

TEST_F(CardEditorTest, TheSecondColumnsCardWritesTheSecondTitle) {
    // Has to be set before Select, which reads the design. Both titles have an item of the same
    // name, so the section is what tells the two writes apart.
    m_profile.Set("Option", "CurTitle2", "Back");
    m_profile.Set("Back", "氏名1", "裏");
    m_profile.Set("Back", "氏名1xpos", "10");
    m_profile.Set("Back", "氏名1ypos", "20");
    ASSERT_TRUE(Select(At(12, 22, 0, 1)));
    EXPECT_EQ(m_editor.GetTitle(), "Back");
    m_editor.DragTo(At(32, 32, 0, 1));
    bool bWritten = false;
    m_editor.EndDrag(GetAppProfile(), &bWritten);
    EXPECT_EQ(Get("Back", "氏名1xpos"), "30");
    EXPECT_EQ(Get("Back", "氏名1ypos"), "30");
    EXPECT_EQ(Get("Default", "氏名1xpos"), "40");
    // The first column's card is the current title's.
    ASSERT_TRUE(Select(At(42, 62, 0, 0)));
    EXPECT_EQ(m_editor.GetTitle(), "Default");
}

TEST_F(CardEditorTest, APictureIsWrittenUnderItsOwnKeys) {
    // Picture1 has no file, so the design's first picture is Picture2.
    m_profile.Set("Default", "Picture2", "logo.png");
    m_profile.Set("Default", "Picture2xpos", "200");
    m_profile.Set("Default", "Picture2ypos", "30");
    m_profile.Set("Default", "Picture2Width", "100");
    m_profile.Set("Default", "Picture2Height", "50");
    // Inside the picture's box from (200, 30) to (300, 80). The drag by -10 and 5 takes its corner
    // to (190, 35).
    ASSERT_TRUE(Select(At(250, 70)));
    EXPECT_EQ(m_editor.GetHit().eKind, EHitKind::Picture);
    EXPECT_EQ(m_editor.GetName(), "画像2");
    m_editor.DragTo(At(240, 75));
    bool bWritten = false;
    EXPECT_TRUE(m_editor.EndDrag(GetAppProfile(), &bWritten));
    EXPECT_EQ(Get("Default", "Picture2xpos"), "190");
    EXPECT_EQ(Get("Default", "Picture2ypos"), "35");
    EXPECT_EQ(Get("Default", "Picture1xpos"), "-");
}

// One card: items, serial numbers, fonts, decoration lines and the drawing order.
#include "TempProfile.h"
#include "TraceHelpers.h"
#include "settings/DesignReader.h"
#include "settings/ProfileStore.h"

#include <gtest/gtest.h>

namespace {

// Draws single cards into a trace device and checks the records that come out: texts, positions,
// fonts, colours and lines. Each test writes keys to the profile section "T", then calls Card(),
// which reads them back, draws one card and returns the parsed trace. Keys and the serial counter
// live in the fixture, so they carry over between Card() calls of one test: a later call sees the
// keys changed since, and counts on unless SetSerial() is called first.
class CardTest : public ::testing::Test {
protected:
    CTempProfile m_profile;
    CCardSheet m_sheet;

    void SetUp() override {
        m_sheet.SetDesignSource(ReadAppDesign);
        // Far from exhausted, so the serial item does not end the card unless a test sets the
        // counter itself.
        m_sheet.SetSerial(0, 100);
    }
    std::vector<QJsonObject> Card(int x = 100, int y = -200) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CTraceDC dc(&buffer, kA4);
        dc.SetMapMode(MM_LOENGLISH);
        // Read again on every call so that a switch changed between two calls takes effect. The
        // counter has to survive this, because tests set it before calling Card().
        m_sheet.ReadDesign();
        m_sheet.DrawCard(&dc, x, y, CDesignReader(GetAppProfile()).ReadTitle("T"));
        // Checked on every card: drawing must hand the device back with its map mode and black
        // text colour, even after an item in another colour.
        EXPECT_EQ(dc.GetMapMode(), MM_LOENGLISH);
        EXPECT_EQ(dc.GetTextColor(), 0u);
        return ParseTrace(buffer.data());
    }
};

TEST_F(CardTest, TitleWithoutKeysDrawsNothing) {
    EXPECT_TRUE(Card().empty());
}

TEST_F(CardTest, ItemWithOnlyTextUsesDefaults) {
    m_profile.Set("T", "電話", "03-1234");
    const auto records = Card(15, -5);
    ASSERT_EQ(records.size(), 1u);
    const QJsonObject& r = records[0];
    // Without xpos and ypos the offset is zero, so the text starts at the card's corner.
    EXPECT_EQ(r["x"].toInt(), 15);
    EXPECT_EQ(r["y"].toInt(), -5);
    EXPECT_EQ(r["color"].toInt(), 0);
    EXPECT_EQ(r["bkmode"].toString(), "opaque");
    const QJsonObject font = r["font"].toObject();
    EXPECT_EQ(font["height"].toInt(), -13);
    EXPECT_EQ(font["weight"].toInt(), 400);
    EXPECT_EQ(font["charset"].toInt(), 128);
    EXPECT_EQ(font["outprecision"].toInt(), 1);
    EXPECT_EQ(font["clipprecision"].toInt(), 2);
    EXPECT_EQ(font["quality"].toInt(), 1);
    EXPECT_EQ(font["pitchandfamily"].toInt(), 1);
    EXPECT_EQ(font["face"].toString(), "FixedSys");
}

TEST_F(CardTest, PositionFontAndColourOfAnItem) {
    m_profile.Set("T", "氏名1", "山田 太郎");
    m_profile.Set("T", "氏名1xpos", "120");
    m_profile.Set("T", "氏名1ypos", "-30");
    // The first number is the height, the third the escapement, the sixth and seventh italic and
    // underline, and the last the colour.
    m_profile.Set("T", "氏名1Font", "-24 0 900 0 700 1 1 0 128 0 0 0 49 16711680");
    m_profile.Set("T", "氏名1FontFace", "ＭＳ 明朝");
    const auto records = Card(100, -200);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["text"].toString(), "山田 太郎");
    // xpos is added, 100 + 120 = 220, while ypos is subtracted, -200 - (-30) = -170, because y
    // grows upward in this map mode.
    EXPECT_EQ(records[0]["x"].toInt(), 220);
    EXPECT_EQ(records[0]["y"].toInt(), -170) << "a negative ypos lies above the corner";
    EXPECT_EQ(records[0]["color"].toInt(), 16711680);
    const QJsonObject font = records[0]["font"].toObject();
    EXPECT_EQ(font["height"].toInt(), -24);
    EXPECT_EQ(font["escapement"].toInt(), 900);
    EXPECT_EQ(font["italic"].toInt(), 1);
    EXPECT_EQ(font["underline"].toInt(), 1);
    EXPECT_EQ(font["face"].toString(), "ＭＳ 明朝");
}

TEST_F(CardTest, EmptyFontDrawsInCurrentFontInBlack) {
    m_profile.Set("T", "FAX", "fax");
    // An empty Font key is not the same as a missing one: a missing key gives the default font, an
    // empty one selects no font at all, and the face name then has no effect.
    m_profile.Set("T", "FAXFont", "");
    m_profile.Set("T", "FAXFontFace", "IPAMincho");
    const auto records = Card();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0]["font"].isNull());
    EXPECT_EQ(records[0]["color"].toInt(), 0);
}

TEST_F(CardTest, ItemsInFixedOrder) {
    // Listed, and written to the profile, in the reverse of the drawing order, so a drawing that
    // merely followed the order of the keys would fail.
    const QStringList items = {"HomePage", "Email",    "FAX",   "その他2", "その他1",
                               "PHS",      "携帯電話", "電話",  "住所2",   "住所1",
                               "肩書き2",  "肩書き1",  "氏名2", "氏名1"};
    for (const QString& strItem : items)
        m_profile.Set("T", strItem, strItem);
    m_profile.Set("T", "シリアル", "S");
    QStringList expected = {"S"};
    for (int i = int(items.size()) - 1; i >= 0; --i)
        expected << items[i];
    EXPECT_EQ(Texts(Card()), expected);
}

TEST_F(CardTest, SerialCases) {
    // Only the first %i is replaced, and only a text with %i uses up a number. Max itself is still
    // drawn: 10 of 10 gives "No.10" and leaves 11. At 11 of 10 a text with %i stops the whole
    // card, whereas "literal" is drawn even at 3 of 1.
    struct {
        const char* pszText;
        int nSerial, nMax;
        QStringList texts; // drawn
        int nAfter;
    } cases[] = {
        {"No.%i", 7, 10, {"No.7", "name"}, 8},
        {"%i-%i", 3, 10, {"3-%i", "name"}, 4},
        {"literal", 3, 1, {"literal", "name"}, 3},
        {"No.%i", 10, 10, {"No.10", "name"}, 11},
        {"No.%i", 11, 10, {}, 11},
        {"No.%i", -4, 10, {"No.-4", "name"}, -3},
        {"%", 3, 10, {"%", "name"}, 3},
        {"", 3, 1, {"name"}, 3},
    };
    // Stands for the rest of the card: if it is missing from the texts, the serial item ended the
    // drawing.
    m_profile.Set("T", "氏名1", "name");
    for (const auto& c : cases) {
        m_profile.Set("T", "シリアル", c.pszText);
        m_sheet.SetSerial(c.nSerial, c.nMax);
        EXPECT_EQ(Texts(Card()), c.texts) << c.pszText << " " << c.nSerial;
        EXPECT_EQ(m_sheet.GetSerial(), c.nAfter) << c.pszText << " " << c.nSerial;
    }
}

TEST_F(CardTest, ExhaustedSerialAndDrawingOrder) {
    m_profile.Set("T", "シリアル", "%i");
    m_profile.Set("T", "氏名1", "name");
    m_profile.Set("T", "Line1ex", "100");
    // Already past Max, so the card ends at its serial item; what remains shows what was drawn
    // before that point.
    m_sheet.SetSerial(11, 10);
    EXPECT_TRUE(Card().empty()) << "switch 0: the card stays blank";
    m_profile.Set("PrintMode", "bTransparent", "1");
    const auto records = Card();
    ASSERT_EQ(records.size(), 1u) << "switch 1: the lines come before the serial item";
    EXPECT_EQ(records[0]["op"].toString(), "line");
}

TEST_F(CardTest, DrawingOrderSwitch) {
    m_profile.Set("T", "氏名1", "name");
    m_profile.Set("T", "Line2sx", "5");
    m_profile.Set("T", "Line2ex", "50");
    // Only text records carry a bkmode, so a line appears as plain "line" and a text as, say,
    // "text:opaque".
    auto ops = [](const std::vector<QJsonObject>& records) {
        QStringList list;
        for (const QJsonObject& r : records)
            list << r["op"].toString() + (r.contains("bkmode") ? ":" + r["bkmode"].toString() : "");
        return list;
    };
    EXPECT_EQ(ops(Card()), QStringList({"text:opaque", "line"}));
    m_profile.Set("PrintMode", "bTransparent", "1");
    EXPECT_EQ(ops(Card()), QStringList({"line", "text:transparent"}));
    m_profile.Set("PrintMode", "bTransparent", "2");
    EXPECT_EQ(ops(Card()), QStringList({"text:opaque", "line"})) << "only 1 turns it on";
}

TEST_F(CardTest, DecorationLines) {
    // One coordinate is enough to draw a line; the missing ones count as 0, so this one runs from
    // the corner 100 to the right.
    m_profile.Set("T", "Line2ex", "100");
    m_profile.Set("T", "Line3sx", "-10");
    m_profile.Set("T", "Line3sy", "20");
    m_profile.Set("T", "Line3ex", "30");
    m_profile.Set("T", "Line3ey", "-40");
    m_profile.Set("T", "Line3Col", "16711680");
    m_profile.Set("T", "Line3Width", "x");
    m_profile.Set("T", "Line1Width", "5");
    m_profile.Set("T", "Line1Col", "255");
    const auto records = Card(100, -200);
    ASSERT_EQ(records.size(), 2u) << "line 1 has no coordinates";
    EXPECT_EQ(records[0]["x1"].toInt(), 100);
    EXPECT_EQ(records[0]["y1"].toInt(), -200);
    EXPECT_EQ(records[0]["x2"].toInt(), 200);
    EXPECT_EQ(records[0]["y2"].toInt(), -200);
    const QJsonObject pen2 = records[0]["pen"].toObject();
    EXPECT_EQ(pen2["style"].toString(), "solid");
    EXPECT_EQ(pen2["width"].toInt(), 1);
    EXPECT_EQ(pen2["color"].toInt(), 0);
    // Both ends are offsets from the corner (100, -200), with y subtracted: 100 - 10 = 90 and -200
    // - 20 = -220, then 100 + 30 = 130 and -200 + 40 = -160.
    EXPECT_EQ(records[1]["x1"].toInt(), 90);
    EXPECT_EQ(records[1]["y1"].toInt(), -220);
    EXPECT_EQ(records[1]["x2"].toInt(), 130);
    EXPECT_EQ(records[1]["y2"].toInt(), -160);
    EXPECT_EQ(records[1]["pen"].toObject()["color"].toInt(), 16711680);
    EXPECT_EQ(records[1]["pen"].toObject()["width"].toInt(), 0);
}

} // namespace

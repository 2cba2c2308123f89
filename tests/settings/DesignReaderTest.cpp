// The design read from a profile: every key where the design keeps it, defaults for what is
// missing, and a profile apart from the program's.
#include "settings/DesignReader.h"
#include "TempProfile.h"
#include "settings/ProfileStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

// The design read from nothing must equal a default-constructed CCardDesign, so the reader's
// fallbacks and the members' initial values have to be changed together. The values spelled out
// after it catch a change made to both at once.
TEST(DesignReader, AnEmptyProfileGivesTheStandardDesign) {
    CTempProfile profile;
    const CCardDesign design = ReadAppDesign();
    EXPECT_EQ(design, CCardDesign());
    EXPECT_EQ(design.title.strName, "Default");
    // The order is columns, rows, width, height, the two gaps, top and left.
    EXPECT_EQ(design.layout, (CCardLayout{2, 4, 358, 216, 10, 10, 10, 10}));
    EXPECT_TRUE(design.title.items[0].bFont) << "a missing Font value reads as the default font";
    EXPECT_EQ(design.title.items[0].lf.lfHeight, -13);
    EXPECT_EQ(design.title.items[0].lf.lfFaceName, "FixedSys");
    EXPECT_EQ(design.colorGuide, RGB(255, 0, 0));
    EXPECT_FALSE(design.back.has_value());
}

// The values differ from the defaults and mostly from one another, so that a key read into the
// wrong member shows up. Title A takes the first column and B the second.
TEST(DesignReader, EveryKeyLandsInItsPlace) {
    CTempProfile profile;
    profile.Set("Option", "CurTitle", "A");
    profile.Set("Option", "CurTitle2", "B");
    // Trailing text after the digits is dropped, so this reads as 3.
    profile.Set("Option", "Column", "3x");
    profile.Set("Option", "Line", "5");
    profile.Set("Option", "Top", "-7");
    profile.Set("Option", "Left", "21");
    // Colours are stored as a COLORREF in decimal, with red in the lowest byte: 65280 is 0x00FF00,
    // which is green, and the 255 of Line2Col is pure red.
    profile.Set("Option", "Hojosen", "65280");
    profile.Set("PrintMode", "bTransparent", "1");
    profile.Set("A", "Width", "400");
    profile.Set("A", "Height", "250");
    profile.Set("A", "Gap", "12");
    profile.Set("A", "NoCutLine", "1");
    // A flag need not be 1: the 2 here reads as true.
    profile.Set("A", "CropMarks", "2");
    profile.Set("A", "MaxPage", "9");
    profile.Set("A", "Initial", "5");
    profile.Set("A", "Max", "50");
    profile.Set("A", "氏名1", "山田");
    profile.Set("A", "氏名1xpos", "30");
    profile.Set("A", "氏名1ypos", "40");
    // The numbers follow LOGFONT's order: height, width, escapement, orientation, weight. The 900
    // is in tenths of a degree, so the text is turned by 90 degrees.
    profile.Set("A", "氏名1Font", "-20 0 900 0 700");
    profile.Set("A", "氏名1FontFace", "IPAGothic");
    // An empty Font value is not the same as a missing one: missing gives the default font, empty
    // gives none.
    profile.Set("A", "電話Font", "");
    // The profile counts lines from 1 and the design from 0, so Line2 lands in lines[1]. The end
    // points left out here, sy and ex, read as 0.
    profile.Set("A", "Line2sx", "1");
    profile.Set("A", "Line2ey", "2");
    profile.Set("A", "Line2Width", "3");
    profile.Set("A", "Line2Col", "255");
    profile.Set("B", "シリアル", "No.%i");
    // B has a width but no height, which is not enough for a size, so both fall back and the 100
    // is ignored.
    profile.Set("B", "Width", "100");

    const CCardDesign design = ReadAppDesign();
    EXPECT_EQ(design.layout, (CCardLayout{3, 5, 400, 250, 12, 12, -7, 21}))
        << "GapLR defaults to the title's Gap";
    EXPECT_TRUE(design.bLinesUnderTexts);
    EXPECT_EQ(design.colorGuide, RGB(0, 255, 0));
    const CTitleDesign& a = design.title;
    EXPECT_EQ(a.strName, "A");
    EXPECT_TRUE(a.bNoCutLine);
    EXPECT_TRUE(a.bCropMarks);
    EXPECT_EQ(a.nMaxPage, 9);
    EXPECT_EQ(a.serial, (CSerialDesign{5, 50}));
    const CItemDesign* pName = a.FindItem("氏名1");
    ASSERT_NE(pName, nullptr);
    EXPECT_EQ(pName->strText, "山田");
    EXPECT_EQ(pName->nX, 30);
    EXPECT_EQ(pName->nY, 40);
    EXPECT_TRUE(pName->bFont);
    EXPECT_EQ(pName->lf.lfHeight, -20);
    EXPECT_EQ(pName->lf.lfEscapement, 900);
    EXPECT_EQ(pName->lf.lfWeight, 700);
    EXPECT_EQ(pName->lf.lfCharSet, 0) << "numbers left out stay as a fresh font has them";
    EXPECT_EQ(pName->lf.lfFaceName, "IPAGothic");
    EXPECT_FALSE(a.FindItem("電話")->bFont) << "an empty Font value: no font";
    EXPECT_EQ(a.FindItem("電話")->color, 0u);
    EXPECT_EQ(a.lines[1], (CLineDesign{1, 0, 0, 2, 3, RGB(255, 0, 0)}));
    EXPECT_TRUE(a.lines[0].IsEmpty());
    // A has an Initial and a Max, but its serial item has no text, so it is not numbered. B is,
    // through "No.%i" alone.
    EXPECT_FALSE(a.IsNumbered());
    const CTitleDesign& b = design.title2;
    EXPECT_EQ(b.strName, "B");
    EXPECT_TRUE(b.IsNumbered());
    EXPECT_EQ(b.nWidth, 358) << "a size alone defaults with the other";
    EXPECT_EQ(b.strWidth, "358");
    EXPECT_EQ(design.layout.nWidth, 400) << "the sheet takes the current title's card";
}

// CurTitle2 is left out, so title2 follows CurTitle and must equal title as a whole, not just in
// its name.
TEST(DesignReader, TheSecondColumnsTitleIsTheCurrentOneUnlessSet) {
    CTempProfile profile;
    profile.Set("Option", "CurTitle", "X");
    profile.Set("X", "氏名1", "x");
    const CCardDesign design = ReadAppDesign();
    EXPECT_EQ(design.title2, design.title);
    EXPECT_EQ(design.title2.FindItem("氏名1")->strText, "x");
}

TEST(DesignReader, ReadsAStoreOtherThanTheProgramsOwn) {
    CTempProfile app;
    app.Set("Default", "氏名1", "app");
    QTemporaryDir dir;
    const QString strPath = dir.filePath("other.ini");
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The literal is broken before the 1 because a hex escape takes in every hex digit that
    // follows, so "\xbc1" would be read as one escape. The file carries no UTF-8 mark, and its key
    // is still found as 氏名1 below.
    file.write("[Default]\r\n\x8e\x81\x96\xbc"
               "1=other\r\n[Option]\r\nColumn=1\r\n");
    // Closing writes out what QFile has buffered, so it must come before the store reads the path.
    file.close();
    CProfileStore other(strPath);
    const CCardDesign design = CDesignReader(other).Read();
    EXPECT_EQ(design.title.FindItem("氏名1")->strText, "other");
    EXPECT_EQ(design.layout.nColumns, 1);
    // The program's profile is read last, to show that reading another store has not replaced it.
    EXPECT_EQ(ReadAppDesign().title.FindItem("氏名1")->strText, "app");
}

// A and B each name a back, and the backs have to be in the Titles list to be found.
TEST(DesignReader, EachColumnsTitleBringsTheBackItNames) {
    CTempProfile profile;
    profile.Set("Option", "CurTitle", "A");
    profile.Set("Option", "CurTitle2", "B");
    profile.Set("CurSetting", "Titles", "A|B|A裏|B裏|");
    profile.Set("A", "BackTitle", "A裏");
    profile.Set("B", "BackTitle", "B裏");
    profile.Set("A裏", "氏名1", "Taro Yamada");
    // The back names A in return. That is neither followed nor reported: a title's BackTitle
    // matters only while the title is on a column.
    profile.Set("A裏", "BackTitle", "A");
    profile.Set("B裏", "Width", "300");
    profile.Set("B裏", "Height", "200");
    // The shift of the back side is kept under Option, so one pair of values serves both backs.
    profile.Set("Option", "BackTop", "-4");
    profile.Set("Option", "BackLeft", "6");
    const CCardDesign design = ReadAppDesign();
    EXPECT_EQ(design.title.strBackTitle, "A裏");
    ASSERT_TRUE(design.back.has_value());
    ASSERT_TRUE(design.back2.has_value());
    EXPECT_EQ(design.back->strName, "A裏");
    EXPECT_EQ(design.back->FindItem("氏名1")->strText, "Taro Yamada");
    EXPECT_EQ(design.back2->strName, "B裏");
    EXPECT_EQ(design.back2->nWidth, 300);
    // The sheet stays the front's.
    EXPECT_EQ(design.layout.nWidth, 358);
    EXPECT_EQ(design.nBackTop, -4);
    EXPECT_EQ(design.nBackLeft, 6);
    EXPECT_TRUE(CDesignReader(GetAppProfile()).BackProblems().empty());
}

// A back has to be in the Titles list or be Default, which counts without being listed. Names are
// compared without regard to case, so "a" is A itself, and blanks around them are dropped. eKind
// is a filler in the rows where no problem is expected.
TEST(DesignReader, ABackThatIsNoOtherTitleGivesNoBackAndSaysWhy) {
    const struct {
        const char* pszBack;
        bool bBack;
        CBackProblem::EKind eKind;
    } kCases[] = {
        {"", false, CBackProblem::Missing},       {"Ura", true, CBackProblem::Missing},
        {"Default", true, CBackProblem::Missing}, {"Nowhere", false, CBackProblem::Missing},
        {"A", false, CBackProblem::Itself},       {"a", false, CBackProblem::Itself},
        {" Ura ", true, CBackProblem::Missing},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszBack);
        // A new profile for each row keeps the keys of one case from reaching the next.
        CTempProfile profile;
        profile.Set("Option", "CurTitle", "A");
        profile.Set("CurSetting", "Titles", "A|Ura|");
        profile.Set("A", "BackTitle", c.pszBack);
        const CCardDesign design = ReadAppDesign();
        EXPECT_EQ(design.back.has_value(), c.bBack);
        EXPECT_EQ(design.back2.has_value(), c.bBack) << "one title on every column";
        // A stands on both columns, as CurTitle2 is not set, but its problem must be told once.
        const std::vector<CBackProblem> problems = ReadAppBackProblems();
        if (c.bBack || QString(c.pszBack).isEmpty()) {
            EXPECT_TRUE(problems.empty());
            continue;
        }
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].eKind, c.eKind);
        EXPECT_EQ(problems[0].strTitle, "A");
        // The back is reported as the profile spells it, so "a" stays "a" though it was matched
        // with A.
        EXPECT_EQ(problems[0].strBack, c.pszBack);
        // The rest of the design is read as without a back.
        EXPECT_EQ(design.title.strName, "A");
    }
}

// BackTop is read even when there is no back to shift. It is then set to 0, so that one comparison
// can cover all the rest of the design.
TEST(DesignReader, WithoutBackTitleTheDesignIsTheOneOfBefore) {
    CTempProfile profile;
    profile.Set("Default", "氏名1", "山田");
    profile.Set("Option", "BackTop", "9");
    CCardDesign design = ReadAppDesign();
    EXPECT_FALSE(design.back.has_value());
    EXPECT_FALSE(design.back2.has_value());
    EXPECT_TRUE(design.title.strBackTitle.isEmpty());
    EXPECT_EQ(design.nBackTop, 9);
    design.nBackTop = 0;
    CCardDesign expected;
    expected.title.FindItem("氏名1")->strText = "山田";
    // The copy has to come after the text is set, because title2 follows the current title here.
    expected.title2 = expected.title;
    EXPECT_EQ(design, expected);
}

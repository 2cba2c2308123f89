// The backs of the cards: each back page puts the back of every card where the paper, turned
// about the chosen edge, has that card's front; numbers and people follow their cards.
#include "TempProfile.h"
#include "TraceHelpers.h"
#include "settings/MergeList.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A face whose serial item, at the card's corner, is the prefix and the card's number.
CTitleDesign Face(const QString& strName, const QString& strPrefix) {
    CTitleDesign title;
    title.strName = strName;
    title.FindItem(SerialItemName())->strText = strPrefix + "%i";
    title.serial = {1, 9999};
    title.bNoCutLine = true;
    title.nMaxPage = 2;
    return title;
}

// One card's box on the paper, y up from the paper's top edge.
struct CBox {
    std::int64_t nLeft = 0;
    std::int64_t nTop = 0;
    std::int64_t nRight = 0;
    std::int64_t nBottom = 0;
    bool operator==(const CBox&) const = default;
};

std::ostream& operator<<(std::ostream& os, const CBox& box) {
    return os << "[" << box.nLeft << ", " << box.nTop << " - " << box.nRight << ", " << box.nBottom
              << "]";
}

struct CPrinted {
    // Each page's side, and the boxes of its cards by the text at their corners.
    std::vector<QString> sides;
    std::vector<QMap<QString, CBox>> pages;
};

// The job traced with the paper of rcPaper (printable area's corner at the origin).
CPrinted Print(CCardSheet& sheet, const CRect& rcPaper) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const CRect rcSurface{0, 0, rcPaper.right, rcPaper.bottom};
    CTraceDC dc(&buffer, rcSurface);
    dc.SetPageFields([&](int nPage) {
        return QByteArray(sheet.IsBackPage(nPage) ? "\"side\":\"back\"" : "\"side\":\"front\"");
    });
    CPrintInfo info;
    info.m_bDirect = true;
    EXPECT_TRUE(sheet.OnPreparePrinting(&info));
    info.m_rectDraw = rcSurface;
    info.m_rectPaper = rcPaper;
    EXPECT_TRUE(RunPrintLoop(&sheet, &dc, &info));
    CPrinted printed;
    const CCardLayout& layout = sheet.GetDesign().layout;
    for (const QJsonObject& r : ParseTrace(buffer.data())) {
        if (r["op"].toString() == "page") {
            printed.sides.push_back(r["side"].toString());
            printed.pages.emplace_back();
        } else if (r["op"].toString() == "text" && !printed.pages.empty()) {
            // On the paper: the printable area starts -left right of and top below its corner.
            const std::int64_t x = r["x"].toInt() - rcPaper.left;
            const std::int64_t y = r["y"].toInt() - rcPaper.top;
            printed.pages.back().insert(r["text"].toString(),
                                        CBox{x, y, x + layout.nWidth, y - layout.nHeight});
        }
    }
    return printed;
}

// The box where the paper turned over puts a box of the other face.
CBox Turned(const CBox& box, EFlip eFlip, const CRect& rcPaper) {
    const std::int64_t nWidth = std::int64_t(rcPaper.right) - rcPaper.left;
    const std::int64_t nHeight = std::int64_t(rcPaper.top) - rcPaper.bottom;
    if (eFlip == EFlip::LongEdge)
        return CBox{nWidth - box.nRight, box.nTop, nWidth - box.nLeft, box.nBottom};
    return CBox{box.nLeft, -nHeight - box.nBottom, box.nRight, -nHeight - box.nTop};
}

struct CLayoutCase {
    const char* pszName;
    double dWidth, dHeight, dLeft, dTop; // the paper and its printable area's corner, inches
    CCardLayout layout;
    bool bTwoTitles;
};

const CLayoutCase kLayouts[] = {
    // A4, 2 × 5, a printer whose margins differ on every side.
    {"A4 2x5", 8.2677, 11.6929, 0.25, 0.5, {2, 5, 358, 216, 0, 0, 10, 30}, false},
    {"Letter 3x4", 8.5, 11, 0.17, 0.13, {3, 4, 250, 200, 12, 20, 40, 15}, false},
    {"A4 gaps", 8.2677, 11.6929, 0.4, 0.12, {2, 4, 358, 216, 25, 33, 5, 2}, false},
    {"two titles", 8.5, 11, 0.3, 0.2, {3, 4, 250, 200, 10, 10, 20, 20}, true},
};

class BackSheetTest : public ::testing::Test {
protected:
    CCardSheet m_sheet;
    CCardDesign Design(const CLayoutCase& c) {
        CCardDesign design;
        design.layout = c.layout;
        design.title = Face("A", "F");
        design.title2 = c.bTwoTitles ? Face("B", "G") : design.title;
        design.back = Face("A裏", "B");
        design.back2 = c.bTwoTitles ? Face("B裏", "C") : design.back;
        return design;
    }
};

} // namespace

TEST_F(BackSheetTest, EveryBackLiesBehindItsFront) {
    for (const CLayoutCase& c : kLayouts) {
        for (const EFlip eFlip : {EFlip::LongEdge, EFlip::ShortEdge}) {
            SCOPED_TRACE(std::string(c.pszName) +
                         (eFlip == EFlip::LongEdge ? " long edge" : " short edge"));
            CPrintInfo paper;
            paper.SetPaperInches(c.dWidth, c.dHeight, c.dLeft, c.dTop);
            m_sheet.SetDesign(Design(c));
            m_sheet.SetPrintSides({ESides::Duplex, eFlip});
            const CPrinted printed = Print(m_sheet, paper.m_rectPaper);
            ASSERT_EQ(printed.pages.size(), 4u);
            EXPECT_EQ(printed.sides, (std::vector<QString>{"front", "back", "front", "back"}));
            const int nCards = c.layout.nColumns * c.layout.nLines;
            for (int nPage = 0; nPage < 2; ++nPage) {
                const QMap<QString, CBox>& front = printed.pages[size_t(nPage) * 2];
                const QMap<QString, CBox>& back = printed.pages[size_t(nPage) * 2 + 1];
                ASSERT_EQ(front.size(), nCards);
                ASSERT_EQ(back.size(), nCards);
                for (auto it = front.cbegin(); it != front.cend(); ++it) {
                    // F7's back is B7; G7's (the second title's) is C7.
                    QString strBack = it.key();
                    strBack[0] = it.key()[0] == u'F' ? u'B' : u'C';
                    ASSERT_TRUE(back.contains(strBack)) << qPrintable(strBack);
                    EXPECT_EQ(Turned(back[strBack], eFlip, paper.m_rectPaper), it.value())
                        << qPrintable(it.key());
                }
            }
        }
    }
}

TEST_F(BackSheetTest, OnAWholePagePrintableAreaTheBoxIsMirroredAboutTheCentre) {
    CCardDesign design = Design(kLayouts[0]);
    m_sheet.SetDesign(design);
    m_sheet.SetPrintSides({ESides::Back, EFlip::LongEdge});
    const CRect rcPaper{0, 0, 827, -1169};
    const CPrinted printed = Print(m_sheet, rcPaper);
    ASSERT_EQ(printed.pages.size(), 2u);
    // Card 1 spans 35 to 393 on its front: 827 - 35 - 358 = 434 to 827 - 35 = 792 on its back.
    EXPECT_EQ(printed.pages[0]["B1"], (CBox{434, -5, 792, -221}));
}

TEST_F(BackSheetTest, TheBackCorrectionMovesOnlyTheBacks) {
    CCardDesign design = Design(kLayouts[0]);
    const CRect rcPaper{-25, 50, 802, -1119};
    m_sheet.SetDesign(design);
    m_sheet.SetPrintSides({ESides::Duplex, EFlip::LongEdge});
    const CPrinted plain = Print(m_sheet, rcPaper);
    design.nBackTop = 7;
    design.nBackLeft = -3;
    m_sheet.SetDesign(design);
    const CPrinted moved = Print(m_sheet, rcPaper);
    ASSERT_EQ(moved.pages.size(), 4u);
    EXPECT_EQ(moved.pages[0], plain.pages[0]);
    const CBox box = plain.pages[1]["B1"];
    EXPECT_EQ(moved.pages[1]["B1"],
              (CBox{box.nLeft - 3, box.nTop - 7, box.nRight - 3, box.nBottom - 7}));
}

TEST_F(BackSheetTest, PagesComeInPrintingOrderAndABackKeepsItsFrontsNumber) {
    struct {
        ESides eSides;
        std::vector<QString> sides;
        // The first card's text of each page.
        QStringList first;
    } kCases[] = {
        {ESides::Front, {"front", "front"}, {"F1", "F11"}},
        {ESides::Back, {"back", "back"}, {"B1", "B11"}},
        // The backs half of a manual job: sheet 1's back first, behind the stack's first page.
        {ESides::Manual, {"back", "back"}, {"B1", "B11"}},
        {ESides::Duplex, {"front", "back", "front", "back"}, {"F1", "B1", "F11", "B11"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(int(c.eSides));
        m_sheet.SetDesign(Design(kLayouts[0]));
        m_sheet.SetPrintSides({c.eSides, EFlip::LongEdge});
        CPrintInfo info;
        info.m_bDirect = true;
        ASSERT_TRUE(m_sheet.OnPreparePrinting(&info));
        EXPECT_EQ(info.GetMaxPage(), int(c.sides.size()));
        EXPECT_EQ(info.m_eDuplex, c.eSides == ESides::Duplex ? CPrintInfo::EDuplex::LongEdge
                                                             : CPrintInfo::EDuplex::AsChosen);
        const CPrinted printed = Print(m_sheet, CRect{0, 0, 827, -1169});
        EXPECT_EQ(printed.sides, c.sides);
        for (size_t i = 0; i < printed.pages.size(); ++i) {
            ASSERT_EQ(printed.pages[i].size(), 10) << i;
            // Every card's number, front or back, is that sheet's.
            const int nSheet = c.eSides == ESides::Duplex ? int(i) / 2 : int(i);
            QStringList numbers;
            for (const QString& strText : printed.pages[i].keys())
                numbers << strText.mid(1);
            numbers.sort();
            QStringList expected;
            for (int n = 1; n <= 10; ++n)
                expected << QString::number(nSheet * 10 + n);
            expected.sort();
            EXPECT_EQ(numbers, expected) << i;
            EXPECT_TRUE(printed.pages[i].contains(c.first[qsizetype(i)])) << i;
        }
    }
}

TEST_F(BackSheetTest, AFrontOnlyJobIsTheJobOfACardWithoutABack) {
    CCardDesign design = Design(kLayouts[1]);
    design.title.bNoCutLine = false;
    design.title.bCropMarks = true;
    CCardDesign without = design;
    without.back.reset();
    without.back2.reset();
    auto trace = [&](const CCardDesign& d) {
        m_sheet.SetDesign(d);
        m_sheet.SetPrintSides({ESides::Front, EFlip::LongEdge});
        return TracePrint(m_sheet);
    };
    const auto records = trace(design);
    EXPECT_EQ(records, trace(without));
    // Nothing of the page records changes either.
    EXPECT_EQ(OfKind(records, "page")[0],
              QJsonDocument::fromJson(R"({"op":"page","n":1})").object());
}

TEST_F(BackSheetTest, ABackPageHasNoCutLinesAndAColumnWithoutABackStaysBlank) {
    CCardDesign design = Design(kLayouts[3]);
    design.title.bNoCutLine = false;
    design.back2.reset();
    m_sheet.SetDesign(design);
    m_sheet.SetPrintSides({ESides::Back, EFlip::ShortEdge});
    const auto records = TracePrint(m_sheet, 1, 1);
    EXPECT_TRUE(OfKind(records, "line").empty());
    const QStringList texts = Texts(records);
    // The middle column's cards (2, 5, 8, 11) are the second title's: they have no back, and
    // the numbers of the others are still their fronts'.
    EXPECT_EQ(texts.size(), 8);
    EXPECT_FALSE(texts.contains("B2"));
    EXPECT_TRUE(texts.contains("B3"));
    EXPECT_TRUE(texts.contains("B12"));
}

TEST_F(BackSheetTest, AFrontWhoseNumberRanOutHasNoBack) {
    CCardDesign design = Design(kLayouts[0]);
    design.title.serial = {1, 4};
    design.back->FindItem("氏名1")->strText = "back";
    design.back2 = design.back;
    m_sheet.SetDesign(design);
    m_sheet.SetPrintSides({ESides::Back, EFlip::LongEdge});
    const auto records = TracePrint(m_sheet, 1, 1);
    EXPECT_EQ(Texts(records).count("back"), 4);
    EXPECT_EQ(Texts(records).count("B4"), 1);
    EXPECT_EQ(Texts(records).count("B5"), 0);
}

TEST_F(BackSheetTest, AMergedBackShowsItsPersonsBackColumns) {
    CTempProfile profile;
    const QString strPath = profile.Dir() + "/list.csv";
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(u"氏名1,裏:氏名1,枚数\n山田,Yamada,1\n鈴木,Suzuki,1\n田中,Tanaka,1\n佐藤,Sato,1\n"_s
                   .toUtf8());
    file.close();
    CMergeList list;
    ASSERT_TRUE(list.Load(strPath));
    EXPECT_EQ(list.GetItems(), (QStringList{u"氏名1"_s, u"裏:氏名1"_s}));
    EXPECT_EQ(list.GetProblemCount(), 0);

    CCardDesign design = Design(kLayouts[0]);
    design.layout.nLines = 1;
    design.title.FindItem(u"氏名1"_s)->nY = 50;
    design.back->FindItem(u"氏名1"_s)->nY = 50;
    // An item the list has no back column for shows the back title's own text.
    design.back->FindItem(u"電話"_s)->strText = u"03-0000"_s;
    design.back->FindItem(u"電話"_s)->nY = 80;
    design.title2 = design.title;
    design.back2 = design.back;
    m_sheet.SetDesign(design);
    m_sheet.SetMerge(&list);
    m_sheet.SetPrintSides({ESides::Duplex, EFlip::LongEdge});
    CPrintInfo paper;
    paper.SetPaperInches(8.2677, 11.6929, 0.25, 0.5);
    const CPrinted printed = Print(m_sheet, paper.m_rectPaper);
    ASSERT_EQ(printed.pages.size(), 4u);
    // Each person's back is behind that person's front: card k's name, moved by the name's
    // place on the card, on both faces.
    const QStringList fronts{u"山田"_s, u"鈴木"_s, u"田中"_s, u"佐藤"_s};
    const QStringList backs{u"Yamada"_s, u"Suzuki"_s, u"Tanaka"_s, u"Sato"_s};
    for (int k = 0; k < 4; ++k) {
        const auto& front = printed.pages[size_t(k / 2) * 2];
        const auto& back = printed.pages[size_t(k / 2) * 2 + 1];
        const QString strNumber = QString::number(k + 1);
        ASSERT_TRUE(front.contains("F" + strNumber)) << k;
        ASSERT_TRUE(back.contains("B" + strNumber)) << k;
        EXPECT_EQ(Turned(back["B" + strNumber], EFlip::LongEdge, paper.m_rectPaper),
                  front["F" + strNumber]);
        const CBox nameFront = front.value(fronts[k]);
        const CBox nameBack = back.value(backs[k]);
        EXPECT_EQ(nameFront.nTop, front["F" + strNumber].nTop - 50);
        EXPECT_EQ(nameBack.nLeft, back["B" + strNumber].nLeft) << k;
        EXPECT_EQ(nameBack.nTop, back["B" + strNumber].nTop - 50) << k;
        EXPECT_TRUE(back.contains(u"03-0000"_s));
    }
}

TEST_F(BackSheetTest, ABackPageOfAHugeGridDrawsAsTheCardByCardOne) {
    CCardDesign design = Design(kLayouts[3]);
    design.back2->FindItem(u"氏名1"_s)->strText = u"裏"_s;
    design.back2->lines[0] = CLineDesign{0, 0, 250, 200, 1, 0};
    const CRect rcPaper{-30, 20, 820, -1080};
    auto trace = [&](std::int64_t nThreshold, const CRect& rcClip, EFlip eFlip) {
        CCardSheet::SetCullThreshold(nThreshold);
        CCardSheet sheet;
        sheet.SetDesign(design);
        sheet.SetPrintSides({ESides::Duplex, eFlip});
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CTraceDC dc(&buffer, rcClip);
        CPrintInfo info;
        info.m_bDirect = true;
        EXPECT_TRUE(sheet.OnPreparePrinting(&info));
        info.m_rectPaper = rcPaper;
        RunPrintLoop(&sheet, &dc, &info);
        CCardSheet::SetCullThreshold(4096);
        return ParseTrace(buffer.data());
    };
    for (const EFlip eFlip : {EFlip::LongEdge, EFlip::ShortEdge}) {
        SCOPED_TRACE(int(eFlip));
        const CRect rcWhole{0, 0, 790, -1060};
        const auto full = trace(4096, rcWhole, eFlip);
        ASSERT_GT(Texts(full).size(), 40);
        EXPECT_EQ(trace(1, rcWhole, eFlip), full);
        // With part of the page off the surface the cards there are left out, and the numbers
        // of those drawn are still their own.
        const auto part = trace(1, CRect{0, 0, 400, -500}, eFlip);
        EXPECT_LT(Texts(part).size(), Texts(full).size());
        EXPECT_GT(Texts(part).size(), 0);
        for (const QJsonObject& r : OfKind(part, "text"))
            EXPECT_NE(std::find(full.begin(), full.end(), r), full.end())
                << qPrintable(r["text"].toString());
    }
}

TEST_F(BackSheetTest, ABackThatThePrinterCannotReachIsSaidBeforeTheJob) {
    // The printable area starts 0.6 in from the paper's left edge and ends 0.1 in from its
    // right: the fronts fit, their backs reach 0.5 in past the left of the area.
    CCardDesign design = Design(kLayouts[0]);
    design.layout.nLeft = 0;
    design.layout.nColumns = 2;
    design.layout.nGapLR = 0;
    m_sheet.SetDesign(design);
    CPrintInfo info;
    info.SetPaperInches(8.27, 11.69, 0.6, 0.2);
    const QSizeF sizeArea(8.27 - 0.7, 11.69 - 0.4);
    m_sheet.SetPrintSides({ESides::Front, EFlip::LongEdge});
    EXPECT_EQ(m_sheet.GetPrintAreaProblem(sizeArea, &info), "");
    m_sheet.SetPrintSides({ESides::Duplex, EFlip::LongEdge});
    // 827 - 2 × 60 - 5 - 716 = -14 units: 3.6 mm off the left.
    EXPECT_EQ(m_sheet.GetPrintAreaProblem(sizeArea, &info),
              "裏面のﾍﾟｰｼﾞでは、名刺の1列目が用紙の印刷できる範囲から左に 3.6 mm はみ出します。");
    // Without the paper nothing is known of the backs; about the short edge they fit.
    EXPECT_EQ(m_sheet.GetPrintAreaProblem(sizeArea), "");
    m_sheet.SetPrintSides({ESides::Manual, EFlip::ShortEdge});
    EXPECT_EQ(m_sheet.GetPrintAreaProblem(sizeArea, &info), "");
}

TEST_F(BackSheetTest, AMergedBackPageCulledIsTheSame) {
    CTempProfile profile;
    const QString strPath = profile.Dir() + "/list.csv";
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray csv = u"氏名1,裏:氏名1,裏:電話\n"_s.toUtf8();
    for (int n = 0; n < 30; ++n)
        csv += QString("人%1,Person number %1 with a long name,0%1\n").arg(n).toUtf8();
    file.write(csv);
    file.close();
    CMergeList list;
    ASSERT_TRUE(list.Load(strPath));
    CCardDesign design = Design(kLayouts[1]);
    // The back's texts reach far along the card only from the list.
    design.back->FindItem(u"氏名1"_s)->nY = 60;
    design.back->FindItem(u"電話"_s)->nY = 120;
    design.back2 = design.back;
    auto trace = [&](std::int64_t nThreshold, EFlip eFlip) {
        CCardSheet::SetCullThreshold(nThreshold);
        CCardSheet sheet;
        sheet.SetDesign(design);
        sheet.SetMerge(&list);
        sheet.SetPrintSides({ESides::Back, eFlip});
        const auto records = TracePrint(sheet);
        CCardSheet::SetCullThreshold(4096);
        return records;
    };
    for (const EFlip eFlip : {EFlip::LongEdge, EFlip::ShortEdge}) {
        const auto full = trace(4096, eFlip);
        EXPECT_TRUE(Texts(full).contains("Person number 29 with a long name"));
        EXPECT_TRUE(Texts(full).contains("029"));
        EXPECT_EQ(trace(1, eFlip), full);
    }
}

TEST_F(BackSheetTest, ADuplexJobPrintsWholePapers) {
    m_sheet.SetDesign(Design(kLayouts[0]));
    m_sheet.SetPrintSides({ESides::Duplex, EFlip::LongEdge});
    struct {
        int nFrom, nTo, nWantFrom, nWantTo;
    } kCases[] = {{2, 3, 1, 4}, {1, 2, 1, 2}, {3, 3, 3, 4}, {4, 4, 3, 4}, {1, 4, 1, 4}};
    for (const auto& c : kCases) {
        // As the print dialog gives the pages the user chose.
        CView::SetPrintDialogHandler([&](CPrintInfo* pInfo) {
            pInfo->SetPageRange(c.nFrom, c.nTo);
            return true;
        });
        CPrintInfo info;
        ASSERT_TRUE(m_sheet.OnPreparePrinting(&info));
        EXPECT_EQ(info.GetFromPage(), c.nWantFrom) << c.nFrom << "-" << c.nTo;
        EXPECT_EQ(info.GetToPage(), c.nWantTo) << c.nFrom << "-" << c.nTo;
    }
    // A fronts-only job keeps the pages as chosen.
    CView::SetPrintDialogHandler([](CPrintInfo* pInfo) {
        pInfo->SetPageRange(2, 2);
        return true;
    });
    m_sheet.SetPrintSides({ESides::Front, EFlip::LongEdge});
    CPrintInfo info;
    ASSERT_TRUE(m_sheet.OnPreparePrinting(&info));
    EXPECT_EQ(info.GetFromPage(), 2);
    EXPECT_EQ(info.GetToPage(), 2);
    CView::SetPrintDialogHandler({});
}

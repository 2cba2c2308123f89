// QR codes on the cards: one per card of a title that has one, made from that card's texts (its
// serial number, its person of a list), after everything else on the card; the same whether
// the sheet is drawn whole or card by card, and nothing at all for a title without one.
#include "TempProfile.h"
#include "TraceHelpers.h"
#include "settings/CodeContent.h"
#include "settings/MergeList.h"
#include "view/QrCode.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

CCardDesign CodeDesign(ECodeForm eForm, const QString& strTemplate = QString()) {
    CCardDesign design;
    design.layout = CCardLayout{2, 2, 358, 216, 10, 10, 10, 10};
    design.title.FindItem("氏名1")->strText = "山田 太郎";
    design.title.FindItem("電話")->strText = "03-1234-5678";
    design.title.FindItem("シリアル")->strText = "No.%i";
    design.title.serial = {5, 100};
    design.title.codes.push_back(CCodeDesign{eForm, strTemplate, 250, 100, 90, ECodeLevel::Q});
    design.title2 = design.title;
    return design;
}

QStringList CodeTexts(const std::vector<QJsonObject>& records) {
    QStringList texts;
    for (const QJsonObject& r : OfKind(records, "code"))
        texts << r["text"].toString();
    return texts;
}

} // namespace

TEST(CodeSheet, EachCardDrawsItsCodeLastInItsPlace) {
    CCardSheet sheet;
    sheet.SetDesign(CodeDesign(ECodeForm::VCard));
    const auto records = TraceDraw(sheet);
    const auto codes = OfKind(records, "code");
    ASSERT_EQ(codes.size(), 4u);
    const QString strCard = CCodeContent::VCard([](const QString& strItem) {
        return strItem == "氏名1"  ? QString("山田 太郎")
               : strItem == "電話" ? QString("03-1234-5678")
                                   : QString();
    });
    // Cards at x 15 and 15 + 368, y -5 and -5 - 226; the code 250 right and 100 down.
    const int xs[] = {265, 633, 265, 633};
    const int ys[] = {-105, -105, -331, -331};
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(codes[i]["x"].toInt(), xs[i]) << i;
        EXPECT_EQ(codes[i]["y"].toInt(), ys[i]) << i;
        EXPECT_EQ(codes[i]["size"].toInt(), 90);
        EXPECT_EQ(codes[i]["level"].toString(), "Q");
        EXPECT_EQ(codes[i]["text"].toString(), strCard);
    }
    CModuleGrid grid;
    ASSERT_EQ(CQrCode::Encode(strCard, ECodeLevel::Q, &grid), EQrResult::Ok);
    EXPECT_EQ(codes[0]["modules"].toInt(), grid.nModules);
    // The first card's code follows its texts, before the second card's first text.
    qsizetype nCode = -1;
    qsizetype nSecond = -1;
    for (size_t i = 0; i < records.size(); ++i) {
        if (nCode < 0 && records[i]["op"] == "code")
            nCode = qsizetype(i);
        if (nSecond < 0 && records[i]["op"] == "text" && records[i]["x"].toInt() > 368)
            nSecond = qsizetype(i);
    }
    EXPECT_LT(nCode, nSecond);
    EXPECT_EQ(records[size_t(nCode) - 1]["text"].toString(), "03-1234-5678");
}

TEST(CodeSheet, ADesignWithoutACodeDrawsNone) {
    CCardDesign design = CodeDesign(ECodeForm::VCard);
    design.title.codes.clear();
    design.title2.codes.clear();
    CCardSheet sheet;
    sheet.SetDesign(design);
    const auto records = TraceDraw(sheet);
    EXPECT_TRUE(OfKind(records, "code").empty());
    EXPECT_EQ(Texts(records).size(), 12);
    // Neither does one of no size, nor one whose text is empty or too long.
    design = CodeDesign(ECodeForm::Text, "");
    sheet.SetDesign(design);
    EXPECT_TRUE(OfKind(TraceDraw(sheet), "code").empty()) << "empty text";
    design = CodeDesign(ECodeForm::VCard);
    design.title.codes[0].nSize = 0;
    design.title2.codes[0].nSize = 0;
    sheet.SetDesign(design);
    EXPECT_TRUE(OfKind(TraceDraw(sheet), "code").empty()) << "no size";
    design = CodeDesign(ECodeForm::Text, QString(1664, QChar('a')));
    sheet.SetDesign(design);
    EXPECT_TRUE(OfKind(TraceDraw(sheet), "code").empty()) << "too long for Q";
}

TEST(CodeSheet, TheSerialReferenceGivesEachCardItsNumber) {
    CCardDesign design = CodeDesign(ECodeForm::Text, "https://example.jp/m?id={シリアル}");
    // The second column's title numbers no card and has a code of its own.
    design.title2.FindItem("シリアル")->strText.clear();
    design.title2.codes[0].strText = "{氏名1}";
    design.title.nMaxPage = 2;
    CCardSheet sheet;
    sheet.SetDesign(design);
    EXPECT_EQ(CodeTexts(TraceDraw(sheet)),
              QStringList({"https://example.jp/m?id=No.5", "山田 太郎",
                           "https://example.jp/m?id=No.6", "山田 太郎"}));
    const auto records = TracePrint(sheet, 2, 2);
    EXPECT_EQ(CodeTexts(records), QStringList({"https://example.jp/m?id=No.7", "山田 太郎",
                                               "https://example.jp/m?id=No.8", "山田 太郎"}))
        << "page 2 goes on where page 1 stopped";
    // A card past the last number stops, its code with it.
    design.title.serial = {5, 5};
    sheet.SetDesign(design);
    EXPECT_EQ(CodeTexts(TraceDraw(sheet)),
              QStringList({"https://example.jp/m?id=No.5", "山田 太郎", "山田 太郎"}));
}

TEST(CodeSheet, SingleCardAndCropMarksKeepTheCode) {
    CCardDesign design = CodeDesign(ECodeForm::MeCard);
    CCardSheet sheet;
    sheet.SetDesign(design);
    sheet.SetSingleCard(true);
    const auto single = OfKind(TraceDraw(sheet), "code");
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(single[0]["text"].toString().startsWith("MECARD:N:山田,太郎;"));
    sheet.SetSingleCard(false);
    design.title.bCropMarks = true;
    sheet.SetDesign(design);
    EXPECT_EQ(OfKind(TraceDraw(sheet), "code").size(), 4u);
}

TEST(CodeSheet, TheCulledSheetDrawsTheSameCodes) {
    CCardDesign design = CodeDesign(ECodeForm::Text, "{シリアル}");
    design.layout.nColumns = 3;
    design.layout.nLines = 7;
    CCardSheet sheet;
    sheet.SetDesign(design);
    // The page shows the first rows only; the codes of the cards below it are not drawn, and
    // the code of a card reaching into it is.
    const CRect rcClip{0, 0, 826, -600};
    CCardSheet::SetCullThreshold(INT64_MAX);
    const auto whole = TraceDraw(sheet, false, rcClip);
    CCardSheet::SetCullThreshold(0);
    const auto culled = TraceDraw(sheet, false, rcClip);
    CCardSheet::SetCullThreshold(4096);
    const auto visible = [&](const std::vector<QJsonObject>& records) {
        QStringList texts;
        for (const QJsonObject& r : OfKind(records, "code")) {
            if (r["y"].toInt() - r["size"].toInt() <= 0 && r["y"].toInt() >= -600)
                texts << r["text"].toString();
        }
        return texts;
    };
    EXPECT_EQ(visible(culled), visible(whole));
    EXPECT_EQ(visible(whole).size(), 9);
    EXPECT_EQ(sheet.GetSerial(), 26);
}

TEST(CodeSheet, EachPersonOfAListHasTheirOwnCode) {
    CTempProfile profile;
    const QString strPath = profile.Dir() + "/list.csv";
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString("氏名1,電話,枚数\n山田 太郎,03-1111-1111,1\n鈴木 花子,03-2222-2222,2\n"
                       "佐藤 一郎,,1\n")
                   .toUtf8());
    file.close();
    CMergeList list;
    ASSERT_TRUE(list.Load(strPath));
    CCardDesign design = CodeDesign(ECodeForm::Text, "{氏名1}/{電話}/{シリアル}");
    design.title.FindItem("シリアル")->strText.clear();
    design.title2 = design.title;
    CCardSheet sheet;
    sheet.SetDesign(design);
    sheet.SetMerge(&list);
    const QStringList codes({"山田 太郎/03-1111-1111/", "鈴木 花子/03-2222-2222/",
                             "鈴木 花子/03-2222-2222/", "佐藤 一郎//"});
    EXPECT_EQ(CodeTexts(TracePrint(sheet)), codes) << "an empty cell is an empty text";
    EXPECT_EQ(CodeTexts(TraceDraw(sheet)), codes) << "the screen shows the page as it prints";
}

TEST(QrCode, TheGridHasItsQuietZoneAndTheLevelsTheirLimits) {
    CModuleGrid grid;
    ASSERT_EQ(CQrCode::Encode("山田 太郎", ECodeLevel::M, &grid), EQrResult::Ok);
    // Version 1: 21 modules, 4 of border on every side.
    EXPECT_EQ(grid.nModules, 29);
    for (int i = 0; i < grid.nModules; ++i) {
        for (int k = 0; k < CQrCode::kQuietZone; ++k) {
            EXPECT_FALSE(grid.IsDark(k, i));
            EXPECT_FALSE(grid.IsDark(grid.nModules - 1 - k, i));
            EXPECT_FALSE(grid.IsDark(i, k));
            EXPECT_FALSE(grid.IsDark(i, grid.nModules - 1 - k));
        }
    }
    EXPECT_TRUE(grid.IsDark(4, 4)) << "the finder pattern's corner";
    EXPECT_EQ(CQrCode::Encode("", ECodeLevel::M, &grid), EQrResult::Empty);
    for (const ECodeLevel e : {ECodeLevel::L, ECodeLevel::M, ECodeLevel::Q, ECodeLevel::H}) {
        const int nMax = CQrCode::MaxBytes(e);
        EXPECT_EQ(CQrCode::Encode(QString(nMax, QChar('a')), e, &grid), EQrResult::Ok) << nMax;
        EXPECT_EQ(grid.nModules, 177 + 8);
        EXPECT_EQ(CQrCode::Encode(QString(nMax + 1, QChar('a')), e, &grid), EQrResult::TooLong);
        // Three bytes a kana in UTF-8.
        EXPECT_EQ(CQrCode::Encode(QString(nMax / 3 + 1, QChar(0x3042)), e, &grid),
                  EQrResult::TooLong);
    }
    EXPECT_NEAR(CQrCode::ModuleMillimetres(90, 45), 0.508, 1e-9);
}

/*
 * Checks dialog templates in two ways. Load is called for real template IDs, and every property is
 * compared with a table of expected values. Parse is fed JSON that is wrong in one place at a time
 * and must refuse it with a fitting message. Both functions return success as a bool and fill a
 * template and an error text through pointers.
 */
#include "platform/DialogTemplate.h"

#include <gtest/gtest.h>

namespace {

using K = EControlKind;

// One expected control. The rectangle is position and size in dialog units, not pixels, and nStyle
// must match exactly, so an extra flag fails as well.
struct CItemRow {
    int nID;
    K eKind;
    const char* pszText;
    int x, y, w, h;
    unsigned nStyle;
};

// items follows the order of the controls in the template; a reordered template fails even if it
// holds the same controls.
struct CTemplateRow {
    int nID;
    const char* pszCaption;
    int cx, cy;
    std::vector<CItemRow> items;
};

// The style both templates must have, with no flag more or less.
const unsigned kFrame = DS_POPUP | DS_CAPTION | DS_SYSMENU | DS_MODALFRAME;

// Most labels share IDC_STATIC, so controls are matched by position and not by ID. A control added
// to a template needs its row at the same place here. When one moves, check that it still fits:
// the last label of 107 ends at 131 + 26 = 157 of 160 units in height and 5 + 175 = 180 of 183 in
// width.
const CTemplateRow kTemplates[] = {
    {105,
     "タイトル一覧",
     183,
     100,
     {
         {IDC_STATIC, K::Static, "選択されるﾀﾞｲﾄﾙ名", 5, 5, 70, 8, 0},
         {115, K::Edit, "", 10, 15, 100, 13, 0},
         {118, K::ListBox, "", 10, 30, 100, 60, DS_SORT | DS_NOTIFY | DS_VSCROLL},
         {1, K::Button, "OK", 127, 6, 50, 14, DS_DEFAULT},
         {2, K::Button, "ｷｬﾝｾﾙ", 127, 23, 50, 14, 0},
         {119, K::Button, "追加", 130, 50, 50, 14, 0},
         {120, K::Button, "削除", 130, 65, 50, 14, 0},
         // Added: titles taken over from another profile.
         {32810, K::Button, "取り込み...", 130, 80, 50, 14, 0},
     }},
    {107,
     "装飾線設定",
     183,
     160,
     {
         {IDC_STATIC, K::Static, "開始座標", 5, 5, 40, 8, 0},
         {IDC_STATIC, K::Static, "X座標", 15, 15, 25, 8, 0},
         {157, K::Edit, "", 50, 15, 40, 13, 0},
         {IDC_STATIC, K::Static, "Y座標", 15, 30, 30, 8, 0},
         {158, K::Edit, "", 50, 30, 40, 13, 0},
         {IDC_STATIC, K::Static, "終了座標", 5, 45, 40, 8, 0},
         {IDC_STATIC, K::Static, "X座標", 15, 55, 30, 8, 0},
         {159, K::Edit, "", 50, 55, 40, 13, 0},
         {IDC_STATIC, K::Static, "Y座標", 15, 70, 30, 8, 0},
         {160, K::Edit, "", 50, 70, 40, 13, 0},
         {IDC_STATIC, K::Static, "線の幅", 10, 90, 30, 8, 0},
         {135, K::Edit, "", 50, 90, 40, 13, 0},
         {1, K::Button, "OK", 130, 5, 50, 14, DS_DEFAULT},
         {2, K::Button, "ｷｬﾝｾﾙ", 130, 20, 50, 14, 0},
         {162, K::Button, "色設定", 130, 45, 50, 14, 0},
         {IDC_STATIC, K::Static, "座標がすべて0だと印刷されません", 95, 65, 80, 20, 0},
         {32851, K::Static, "線の幅は1/100ｲﾝﾁ単位で指定してくださいね。", 95, 90, 85, 25, 0},
         {188, K::Button, "画面更新", 130, 115, 50, 14, 0},
         {202, K::CheckBox, "直線", 15, 115, 35, 10, DS_AUTO},
         // ｾﾝﾁﾓｰﾄﾞ's millimetres.
         {32852, K::Static, "", 5, 131, 175, 26, 0},
     }},
};

TEST(DialogTemplate, TemplatesHoldTheirControls) {
    for (const CTemplateRow& row : kTemplates) {
        // Names the template in a failure message; the trace inside the inner loop adds the
        // control's index.
        SCOPED_TRACE(row.nID);
        CDialogTemplate tmpl;
        QString strError;
        // Without a loaded template the comparisons below would mean nothing, so the test stops
        // here and prints the reason.
        ASSERT_TRUE(CDialogTemplate::Load(row.nID, &tmpl, &strError)) << strError.toStdString();
        EXPECT_EQ(tmpl.strCaption, QString::fromUtf8(row.pszCaption));
        EXPECT_EQ(tmpl.sizeDlu, QSize(row.cx, row.cy));
        EXPECT_EQ(tmpl.strFontFace, "system");
        EXPECT_EQ(tmpl.nPointSize, 10);
        EXPECT_EQ(tmpl.nStyle, kFrame);
        // Has to stop the test on a mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(tmpl.items.size(), row.items.size());
        for (size_t i = 0; i < row.items.size(); ++i) {
            SCOPED_TRACE(i);
            const CItemRow& want = row.items[i];
            const CDialogItemTemplate& got = tmpl.items[i];
            EXPECT_EQ(got.nID, want.nID);
            EXPECT_EQ(got.eKind, want.eKind);
            EXPECT_EQ(got.strText, QString::fromUtf8(want.pszText));
            EXPECT_EQ(got.rcDlu, QRect(want.x, want.y, want.w, want.h));
            EXPECT_EQ(got.nStyle, want.nStyle);
        }
    }
}

TEST(DialogTemplate, MalformedTemplatesAreRefused) {
    // The closing brace is missing on purpose: each row's tail completes the object, or breaks it.
    const char* const kHead =
        R"({"id": 9, "size": [10, 10], "font": {"face": "system", "points": 10})";
    // pszWhy is a part of the expected message. The "rect" rows have three numbers in place of
    // four, and a negative y. "sort" is refused as a bare string because a style must be a list,
    // and in the dialog's own style because it belongs to list boxes. The last row breaks off
    // inside the array, so it is not valid JSON.
    const struct {
        const char* pszTail;
        const char* pszWhy;
    } kRows[] = {
        {R"(, "controls": [{"kind": "slider", "rect": [0, 0, 1, 1]}]})", "unknown kind"},
        {R"(, "controls": [{"kind": "edit", "rect": [0, 0, 1]}]})", "rect"},
        {R"(, "controls": [{"kind": "edit", "rect": [0, -1, 1, 1]}]})", "rect"},
        {R"(, "controls": [{"kind": "edit", "rect": [0, 0, 1, 1], "style": ["bold"]}]})",
         "unknown style"},
        {R"(, "controls": [{"kind": "edit", "rect": [0, 0, 1, 1], "style": "sort"}]})", "list"},
        {R"(, "controls": [7]})", "not an object"},
        {R"(, "style": ["sort"]})", "unknown style"},
        {R"(, "controls": [)", ""},
    };
    CDialogTemplate tmpl;
    QString strError;
    // The head alone, once closed, must parse. This shows that the refusals below come from the
    // tails and not from the head.
    ASSERT_TRUE(CDialogTemplate::Parse(QByteArray(kHead) + "}", &tmpl, &strError));
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszTail);
        // Cleared so that the message of the row before cannot satisfy the checks.
        strError.clear();
        EXPECT_FALSE(CDialogTemplate::Parse(QByteArray(kHead) + row.pszTail, &tmpl, &strError));
        EXPECT_FALSE(strError.isEmpty());
        EXPECT_TRUE(strError.contains(row.pszWhy)) << strError.toStdString();
    }
    // The same id and size as in the head but without a font, which is therefore required.
    EXPECT_FALSE(CDialogTemplate::Parse(R"({"id": 9, "size": [10, 10]})", &tmpl, &strError));
    // An ID with no template makes Load return false.
    EXPECT_FALSE(CDialogTemplate::Load(99999, &tmpl, &strError));
}

} // namespace

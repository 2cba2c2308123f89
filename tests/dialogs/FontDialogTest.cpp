/*
 * Checks the font dialog at three levels: the conversion between point sizes and LOGFONT heights,
 * the window CFontDialogWnd with its controls, and CFontDialog, which runs that window or asks a
 * hook. Window tests start a CFontWindow from a LOGFONT and a colour, edit controls found by
 * object name, and compare GetChoice() as a whole with the expected result. Comparing the whole
 * LOGFONT also shows that fields without a control of their own come through unchanged. The hook
 * is shared by all CFontDialog objects, so a test that sets it must clear it again.
 */
#include "platform/FontDialog.h"
#include "gdi/FontMapper.h"
#include "platform/Dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Height, weight and face vary between tests. The other fields set here are fixed and non-zero, so
// a comparison of whole LOGFONTs notices if the window drops one of them.
LOGFONT MakeLogFont(int nHeight, int nWeight, const QString& strFace) {
    LOGFONT lf;
    lf.lfHeight = std::int16_t(nHeight);
    lf.lfWeight = std::int16_t(nWeight);
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfOutPrecision = 1;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 1;
    lf.lfFaceName = strFace;
    return lf;
}

// The window as the user sees it, driven by the names of its controls.
class CFontWindow {
public:
    // The window is shown at once because the tests send it real mouse and key events. The default
    // flags include the effects, which one test leaves out.
    CFontWindow(const LOGFONT& lf, COLORREF color, unsigned nFlags = CF_SCREENFONTS | CF_EFFECTS)
        : m_wnd(lf, color, nFlags) {
        m_wnd.show();
    }
    // EXPECT is used since the function returns a value; it prints the name of a control that is
    // not found. The object names are thereby part of what the window must keep.
    template <class T> T* Find(const char* pszName) {
        T* p = m_wnd.findChild<T*>(QString::fromLatin1(pszName));
        EXPECT_NE(p, nullptr) << pszName;
        return p;
    }
    QString Text(const char* pszName) { return Find<QLineEdit>(pszName)->text(); }
    // Empties the field with Backspace and then sends one key event per character, so the window
    // sees the empty text and each partial text on the way. The characters travel as event text
    // with Key_unknown, which lets 明朝 be typed without a matching key. An empty str leaves the
    // field empty.
    void Type(const char* pszName, const QString& str) {
        QLineEdit* pEdit = Find<QLineEdit>(pszName);
        pEdit->setFocus();
        pEdit->selectAll();
        QTest::keyClick(pEdit, Qt::Key_Backspace);
        for (const QChar c : str)
            QTest::sendKeyEvent(QTest::Click, pEdit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Insists on exactly one entry with this text, then scrolls to it first: the rectangle of an
    // entry out of view lies outside the viewport and the click would miss.
    void Pick(const char* pszList, const QString& strEntry) {
        QListWidget* pList = Find<QListWidget>(pszList);
        const QList<QListWidgetItem*> found = pList->findItems(strEntry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << strEntry.toStdString();
        pList->scrollToItem(found[0]);
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {},
                          pList->visualItemRect(found[0]).center());
    }
    // Setting the index from code emits currentIndexChanged but not activated, so the window has
    // to react to the former.
    void PickColor(const QString& strName) {
        QComboBox* pCombo = Find<QComboBox>("color");
        const int nIndex = pCombo->findText(strName);
        ASSERT_GE(nIndex, 0) << strName.toStdString();
        pCombo->setCurrentIndex(nIndex);
    }
    // A click on the box itself: the rest of the row may lie beyond its label.
    void Tick(const char* pszName) {
        QCheckBox* pBox = Find<QCheckBox>(pszName);
        QTest::mouseClick(pBox, Qt::LeftButton, {}, QPoint(6, pBox->height() / 2));
    }
    bool OkEnabled() { return Find<QPushButton>("ok")->isEnabled(); }

    CFontDialogWnd m_wnd;
};

// The height is minus points * 96 / 72, rounded to whole pixels: 10.5 gives -14 exactly, 10 gives
// 13.33 and so -13. Rounding loses the original size for the rows marked false.
TEST(FontDialog, SizesConvertAtNinetySixPixelsPerInch) {
    const struct {
        double dPoints;
        int nHeight;
        bool bBack; // the height gives these points again
    } kRows[] = {{12, -16, true},  {10.5, -14, true},   {9, -12, true},
                 {72, -96, true},  {1638, -2184, true}, {10, -13, false},
                 {11, -15, false}, {8, -11, false},     {1, -1, false}};
    for (const auto& row : kRows) {
        EXPECT_EQ(CFontDialog::HeightFromPoints(row.dPoints), row.nHeight) << row.dPoints;
        const double dBack =
            CFontDialog::PointsFromHeight(MakeLogFont(row.nHeight, 400, "IPAGothic"));
        EXPECT_EQ(dBack == row.dPoints, row.bBack) << row.dPoints << " " << dBack;
    }
    // 13 * 72 / 96 is 9.75, given to one decimal as 9.8.
    EXPECT_EQ(CFontDialog::PointsFromHeight(MakeLogFont(-13, 400, "IPAGothic")), 9.8);
    EXPECT_EQ(CFontDialog::PointsFromHeight(MakeLogFont(0, 400, "IPAGothic")), 9.8)
        << "the default height of 13";
    // A cell height: IPAGothic's ascent and descent are 2203 units of its 2048-unit em.
    EXPECT_EQ(CFontDialog::PointsFromHeight(MakeLogFont(2203, 400, "IPAGothic")), 1536);
}

// Checks what the controls show for a given LOGFONT. A height of -13 is shown as "10", not 9.8,
// since 10 points lead to that same height, and a weight of 600 already counts as 太字. A colour
// outside the list is shown as カスタム.
TEST(FontDialog, StartsFromTheLogFontAndColourGiven) {
    LOGFONT lfBold = MakeLogFont(-16, 700, "IPAMincho");
    lfBold.lfItalic = 1;
    lfBold.lfUnderline = 1;
    LOGFONT lfOdd = MakeLogFont(-14, 600, "FixedSys");
    lfOdd.lfStrikeOut = 1;
    // Escapement and width have no control in these tests, so they can only come back if the
    // window keeps the LOGFONT it was given.
    lfOdd.lfEscapement = 900;
    lfOdd.lfWidth = 7;
    const struct {
        LOGFONT lf;
        COLORREF color;
        QString strFace, strStyle, strSize;
        bool bStrikeOut, bUnderline;
        QString strColor;
    } kRows[] = {
        {MakeLogFont(-13, 400, "IPAGothic"), RGB(0, 0, 0), "IPAGothic", "標準", "10", false, false,
         "黒"},
        {lfBold, RGB(255, 0, 0), "IPAMincho", "太字 斜体", "12", false, true, "赤"},
        {lfOdd, RGB(0, 128, 128), "FixedSys", "太字", "10.5", true, false, "青緑"},
        {MakeLogFont(0, 0, "IPAPGothic"), RGB(1, 2, 3), "IPAPGothic", "標準", "10", false, false,
         "カスタム"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.strFace.toStdString());
        CFontWindow w(row.lf, row.color);
        EXPECT_EQ(w.Text("face"), row.strFace);
        EXPECT_EQ(w.Text("style"), row.strStyle);
        EXPECT_EQ(w.Text("size"), row.strSize);
        EXPECT_EQ(w.Find<QCheckBox>("strikeout")->isChecked(), row.bStrikeOut);
        EXPECT_EQ(w.Find<QCheckBox>("underline")->isChecked(), row.bUnderline);
        EXPECT_EQ(w.Find<QComboBox>("color")->currentText(), row.strColor);
        EXPECT_TRUE(w.OkEnabled());
        // Left as it started, the choice is the LOGFONT and colour given, field for field.
        const CFontChoice choice = w.m_wnd.GetChoice();
        // Height 0 has to stay 0 although the field shows "10": converting the shown size back
        // would give -13.
        EXPECT_EQ(choice.lf, row.lf);
        EXPECT_EQ(choice.color, row.color);
    }
}

TEST(FontDialog, OffersTheSixteenBasicColours) {
    CFontWindow w(MakeLogFont(-13, 400, "IPAGothic"), 0);
    QComboBox* pCombo = w.Find<QComboBox>("color");
    ASSERT_EQ(pCombo->count(), 16);
    // A COLORREF has red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue. The order of
    // the entries is checked along with their values.
    const COLORREF kWant[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                              0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                              0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(COLORREF(pCombo->itemData(i).toUInt()), kWant[i]) << i;
}

// Each row edits one thing in the window and makes the same change to a copy of the starting
// LOGFONT. Since whole structures are compared, a row also fails if an edit touches a field it
// should leave alone. Sizes go through the conversion, 12 points to -16 and 10.5 to -14, and
// full-width digits are read like ordinary ones.
TEST(FontDialog, EditsFaceStyleSizeEffectsAndColour) {
    LOGFONT lfStart = MakeLogFont(-13, 400, "FixedSys");
    lfStart.lfEscapement = 900;
    const struct {
        const char* pszCase;
        std::function<void(CFontWindow&)> edit;
        std::function<void(LOGFONT&)> want;
        COLORREF color;
    } kRows[] = {
        // The list names a face as the locale does ("IPA明朝" under ja_JP), and so is it kept.
        {"face from the list",
         [](CFontWindow& w) { w.Pick("faceList", FontMapper::InstalledFamily("IPAMincho")); },
         [](LOGFONT& lf) {
             // Picking an installed face also takes over its pitch and family; the start had 1 in
             // that field.
             lf.lfFaceName = FontMapper::InstalledFamily("IPAMincho");
             lf.lfPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
         },
         0},
        {"Latin face", [](CFontWindow& w) { w.Pick("faceList", "DejaVu Sans Mono"); },
         [](LOGFONT& lf) {
             // A Latin face changes the character set as well. The typed unknown face in the next
             // row changes the name and nothing else.
             lf.lfFaceName = "DejaVu Sans Mono";
             lf.lfCharSet = ANSI_CHARSET;
             lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
         },
         0},
        {"typed unknown face", [](CFontWindow& w) { w.Type("face", "ＭＳ 明朝"); },
         [](LOGFONT& lf) { lf.lfFaceName = "ＭＳ 明朝"; }, 0},
        {"bold italic", [](CFontWindow& w) { w.Pick("styleList", "太字 斜体"); },
         [](LOGFONT& lf) {
             lf.lfWeight = 700;
             lf.lfItalic = 1;
         },
         0},
        {"size typed", [](CFontWindow& w) { w.Type("size", "12"); },
         [](LOGFONT& lf) { lf.lfHeight = -16; }, 0},
        {"size typed full-width", [](CFontWindow& w) { w.Type("size", "１２"); },
         [](LOGFONT& lf) { lf.lfHeight = -16; }, 0},
        {"size from the list", [](CFontWindow& w) { w.Pick("sizeList", "10.5"); },
         [](LOGFONT& lf) { lf.lfHeight = -14; }, 0},
        {"underline and strikeout",
         [](CFontWindow& w) {
             w.Tick("underline");
             w.Tick("strikeout");
         },
         [](LOGFONT& lf) {
             lf.lfUnderline = 1;
             lf.lfStrikeOut = 1;
         },
         0},
        {"colour", [](CFontWindow& w) { w.PickColor("青"); }, [](LOGFONT&) {}, RGB(0, 0, 255)},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        CFontWindow w(lfStart, 0);
        row.edit(w);
        // An edit that leaves the choice invalid would make the comparison below meaningless, so
        // the row stops here.
        ASSERT_TRUE(w.OkEnabled());
        LOGFONT lfWant = lfStart;
        row.want(lfWant);
        const CFontChoice choice = w.m_wnd.GetChoice();
        EXPECT_EQ(choice.lf, lfWant)
            << choice.lf.lfFaceName.toStdString() << " " << choice.lf.lfHeight << " "
            << int(choice.lf.lfPitchAndFamily);
        EXPECT_EQ(choice.color, row.color);
    }
}

// Sizes from 1 to 1638 are accepted with both ends included, and a face needs only a name: "x"
// will do without being installed.
TEST(FontDialog, OkWaitsForAFaceAndASize) {
    const struct {
        const char* pszField;
        const char* pszText;
        bool bOk;
    } kRows[] = {
        {"size", "0", false},  {"size", "abc", false}, {"size", "1639", false},
        {"size", "", false},   {"size", "1", true},    {"size", "1638", true},
        {"size", "9.5", true}, {"face", "", false},    {"face", "x", true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(std::string(row.pszField) + "=" + row.pszText);
        CFontWindow w(MakeLogFont(-13, 400, "IPAGothic"), 0);
        // Type() empties the field before the new text arrives, so the rows that end with OK
        // enabled also show it coming back after an empty field.
        w.Type(row.pszField, row.pszText);
        EXPECT_EQ(w.OkEnabled(), row.bOk);
        // The button and the window's own answer have to agree.
        EXPECT_EQ(w.m_wnd.IsChoiceValid(), row.bOk);
    }
}

// Without CF_EFFECTS the group is hidden, yet underline and colour are still part of the choice
// and must come back as given. The size stays editable: 20 points are 26.67 pixels, so -27.
TEST(FontDialog, WithoutEffectsTheyAreNeitherShownNorChanged) {
    LOGFONT lf = MakeLogFont(-13, 400, "IPAGothic");
    lf.lfUnderline = 1;
    CFontWindow w(lf, RGB(9, 9, 9), CF_SCREENFONTS);
    EXPECT_FALSE(w.Find<QGroupBox>("effects")->isVisible());
    w.Type("size", "20");
    const CFontChoice choice = w.m_wnd.GetChoice();
    EXPECT_EQ(choice.lf.lfUnderline, 1);
    EXPECT_EQ(choice.lf.lfHeight, -27);
    EXPECT_EQ(choice.color, RGB(9, 9, 9));
}

TEST(FontDialog, RunsModallyOrThroughTheHook) {
    const LOGFONT lfInit = MakeLogFont(-13, 400, "IPAGothic");
    for (const bool bOk : {true, false}) {
        CFontDialog dlg(&lfInit, CF_SCREENFONTS | CF_EFFECTS, RGB(0, 0, 0));
        bool bSeen = false;
        // Queued before DoModal blocks and run inside its loop, when the font window is the active
        // modal widget. bSeen proves that the code below ran.
        QTimer::singleShot(0, [&] {
            auto* pWnd = qobject_cast<CFontDialogWnd*>(QApplication::activeModalWidget());
            ASSERT_NE(pWnd, nullptr);
            bSeen = true;
            auto* pSize = pWnd->findChild<QLineEdit*>("size");
            pSize->selectAll();
            pSize->insert("12");
            QTest::mouseClick(pWnd->findChild<QPushButton*>(bOk ? "ok" : "cancel"), Qt::LeftButton);
        });
        EXPECT_EQ(dlg.DoModal(), bOk ? IDOK : IDCANCEL);
        EXPECT_TRUE(bSeen);
        LOGFONT lf;
        // Asked after the run: OK leaves the edited height, Cancel the height the dialog was
        // created with.
        dlg.GetCurrentFont(&lf);
        EXPECT_EQ(lf.lfHeight, bOk ? -16 : -13);
        EXPECT_EQ(lf.lfFaceName, "IPAGothic");
    }

    LOGFONT lfChosen = lfInit;
    lfChosen.lfWeight = 700;
    for (const std::optional<CFontChoice>& answer :
         {std::optional<CFontChoice>(CFontChoice{lfChosen, RGB(0, 0, 255)}),
          std::optional<CFontChoice>()}) {
        std::vector<std::tuple<LOGFONT, COLORREF, unsigned>> calls;
        // With a hook set, DoModal opens no window: the hook gets the initial font, colour and
        // flags, and its answer decides between IDOK and IDCANCEL.
        CFontDialog::SetHook([&](const LOGFONT& lf, COLORREF color, unsigned nFlags) {
            calls.emplace_back(lf, color, nFlags);
            return answer;
        });
        CFontDialog dlg(&lfInit, CF_SCREENFONTS, RGB(1, 2, 3));
        EXPECT_EQ(dlg.DoModal(), answer ? IDOK : IDCANCEL);
        // The hook refers to variables of this loop, so it is removed right after the run and
        // before they go out of scope.
        CFontDialog::SetHook({});
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], std::make_tuple(lfInit, RGB(1, 2, 3), unsigned(CF_SCREENFONTS)));
        LOGFONT lf;
        dlg.GetCurrentFont(&lf);
        EXPECT_EQ(lf, answer ? lfChosen : lfInit);
        // Without an answer both the font and the colour keep their initial values.
        EXPECT_EQ(dlg.GetColor(), answer ? RGB(0, 0, 255) : RGB(1, 2, 3));
    }
}

} // namespace

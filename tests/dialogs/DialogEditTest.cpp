/*
 * Checks what the edits of a dialog accept: the first line of an insertion, cut to a length limit
 * where one is set, with a beep when the limit cuts. CutEditInsertion is first tested alone on a
 * table of before and after texts. The dialog tests then build CEditDlg from inline JSON and send
 * it Qt events, through the driver or through Bring, and read the result from the control, from
 * the members after UpdateData and from the recorded changes. Beeps are counted as records of a
 * CMessageCapture, which must be alive before the input that may beep.
 */
#include "DialogDriver.h"

#include "platform/EditLimit.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Two edits of the same shape, so that a test can limit 10 and use 11 as the unlimited one. The
// style list has no "visible", so a test that wants the window on screen shows it itself.
const char kEditTemplate[] = R"({
  "id": 901, "caption": "試験", "size": [200, 60], "font": {"face": "system", "points": 10},
  "style": ["popup", "caption", "sysmenu", "modalframe"],
  "controls": [
    {"kind": "edit", "id": 10, "rect": [5, 5, 120, 13]},
    {"kind": "edit", "id": 11, "rect": [5, 20, 120, 13]},
    {"kind": "button", "id": 1, "text": "OK", "rect": [140, 5, 50, 14], "style": ["default"]}
  ]})";

CDialogTemplate EditTemplate() {
    CDialogTemplate tmpl;
    QString strError;
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one. After a parse error the test goes on with whatever tmpl holds.
    EXPECT_TRUE(CDialogTemplate::Parse(kEditTemplate, &tmpl, &strError)) << strError.toStdString();
    return tmpl;
}

class CEditDlg : public CDialog {
public:
    // The change notification is bound for edit 10 alone, so m_changes says nothing about edit 11.
    CEditDlg() : CDialog(EditTemplate()) { BindNotify(10, EN_CHANGE, &CEditDlg::OnChange); }
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 10, m_strText);
        DDX_Text(pDX, 11, m_strOther);
    }
    QString m_strText;
    QString m_strOther;
    QStringList m_changes; // the text at each change notification

private:
    // Reads the control and not m_strText, which follows the edit only when UpdateData(true) runs.
    void OnChange() { m_changes << GetDlgItemText(10); }
};

// A length in which a full-width character counts two, as a byte count would.
int WideCountsTwo(const QString& str) {
    int n = 0;
    // Counts by UTF-16 unit: "abc漢" measures 5 and "漢字仮" 6. Half-width katakana lie above 0x100
    // too and count two, and a surrogate pair counts four.
    for (QChar c : str)
        n += c.unicode() < 0x100 ? 1 : 2;
    return n;
}

// The ways text reaches an edit, at its caret.
enum EHow { Keys, Commit, Paste, Drop };

// Each route is sent synchronously, so the caller can read the edit as soon as this returns. pEdit
// must not be null.
void Bring(QLineEdit* pEdit, EHow eHow, const QString& str) {
    switch (eHow) {
    case Keys:
        // One key event carrying the whole text, as some input tools send it.
        QTest::sendKeyEvent(QTest::Click, pEdit, Qt::Key_unknown, str, Qt::NoModifier);
        break;
    case Commit: {
        QInputMethodEvent commit;
        commit.setCommitString(str);
        QApplication::sendEvent(pEdit, &commit);
        break;
    }
    case Paste:
        // The clipboard is shared by the whole application: this replaces what an earlier case
        // left there.
        QGuiApplication::clipboard()->setText(str);
        pEdit->paste();
        break;
    case Drop: {
        // Lives on the stack, which is enough: both events below are handled before sendEvent
        // returns.
        QMimeData data;
        data.setText(str);
        // Beyond the text: dropped at its end.
        const QPoint pt(pEdit->width() - 2, pEdit->height() / 2);
        // The drop reaches only a widget that the drag entered.
        QDragEnterEvent enter(pt, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pEdit, &enter);
        QDropEvent drop(pt, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pEdit, &drop);
        break;
    }
    }
}

// strNew is the whole text as it would stand after the edit, with the caret at nCaret; the
// inserted part is found by comparing it with strOld. In "lines after the first", "ab" becomes
// "a1\r\n2\n3b" with the caret at 7: the insertion "1\r\n2\n3" shrinks to "1", which gives "a1b"
// and caret 2. An nMax of 0 sets no limit.
TEST(EditCut, KeepsTheFirstLineAndWhatFitsOfAnInsertion) {
    const struct {
        const char* pszCase;
        QString strOld;
        QString strNew;
        int nCaret;
        int nMax;
        bool bWide; // measured with WideCountsTwo, else in UTF-16 units
        QString strText;
        int nCaretAfter;
        bool bLimitCut;
    } kRows[] = {
        {"plain insertion", "ab", "aXYb", 3, 0, false, "aXYb", 3, false},
        {"lines after the first", "ab", "a1\r\n2\n3b", 7, 0, false, "a1b", 2, false},
        {"a lone CR", "ab", "a1\r2b", 4, 0, false, "a1b", 2, false},
        {"starts with a line break", "ab", "a\nZb", 3, 0, false, "ab", 1, false},
        {"over a selection", "abcd", "a\r\nd", 3, 0, false, "ad", 1, false},
        {"deletion", "abcd", "ad", 1, 2, false, "ad", 1, false},
        {"cut to the limit", "ab", "a1234b", 5, 4, false, "a12b", 3, true},
        {"exactly the limit", "ab", "a12b", 3, 4, false, "a12b", 3, false},
        {"nothing fits", "abcd", "abXcd", 3, 4, false, "abcd", 2, true},
        {"a wide character that does not fit", "abc", "abc漢", 4, 4, true, "abc", 3, true},
        {"wide characters cut between them", "", "漢字仮名", 4, 5, true, "漢字", 2, true},
        {"a surrogate pair is never split", "a", QStringLiteral("a😀"), 3, 2, false, "a", 1, true},
        {"line break first, then the limit", "", "1234\n5", 5, 3, false, "123", 3, true},
        {"an old text beyond the limit stays", "abcdef", "abcdefg", 7, 3, false, "abcdef", 6, true},
        {"and may be shortened", "abcdef", "abc", 3, 3, false, "abc", 3, false},
        {"a program line break stays", "a\rb", "a\rbc", 4, 0, false, "a\rbc", 4, false},
        {"caret elsewhere: the change is found by the text", "abcd", "abXY\ncd", 0, 0, false,
         "abXYcd", 4, false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        // An empty EditLengthFn measures in UTF-16 units. By that measure "a😀" is 3 long; with a
        // limit of 2 one unit would still fit, but the pair is dropped whole and "a" remains.
        const CEditCut cut =
            CutEditInsertion(row.strOld, row.strNew, row.nCaret, row.nMax,
                             row.bWide ? EditLengthFn(WideCountsTwo) : EditLengthFn());
        EXPECT_EQ(cut.strText, row.strText);
        EXPECT_EQ(cut.nCaret, row.nCaretAfter);
        // True only when the limit removed something. Text lost after a line break leaves it
        // false, which is why such a paste makes no beep in the dialog tests below.
        EXPECT_EQ(cut.bLimitCut, row.bLimitCut);
    }
}

// Crosses the four routes with the eight texts and both edits, so an edit without a change handler
// is covered as well.
TEST(DialogEdit, EveryEditKeepsTheFirstLineOfWhatComesInHoweverItComes) {
    const struct {
        QString strIn;
        QString strShown; // brought in after "ab"
    } kTexts[] = {
        {"x\r\ny", "abx"}, {"x\ny", "abx"}, {"x\ry", "abx"}, {"xy\n", "abxy"},
        {"\n", "ab"},      {"\r\n", "ab"},  {"\nxy", "ab"},  {"xy", "abxy"},
    };
    CEditDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.GetSafeHwnd()->show();
    CDialogDriver d(dlg);
    for (EHow eHow : {Keys, Commit, Paste, Drop}) {
        for (const auto& text : kTexts) {
            SCOPED_TRACE(
                testing::Message()
                << "how " << eHow << ", text "
                << QString(text.strIn).replace('\r', "\\r").replace('\n', "\\n").toStdString());
            for (int nID : {10, 11}) {
                // Type replaces what the previous round left and ends with the caret after "ab",
                // where Bring then inserts.
                d.Type(nID, "ab");
                auto* pEdit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(nID));
                Bring(pEdit, eHow, text.strIn);
                EXPECT_EQ(d.Text(nID), text.strShown) << "edit " << nID;
                // What follows is typed on the same line.
                QTest::sendKeyEvent(QTest::Click, pEdit, Qt::Key_unknown, "z", Qt::NoModifier);
                EXPECT_EQ(d.Text(nID), text.strShown + "z") << "edit " << nID;
            }
            // For "x\r\ny" the edits show "abx", then "abxz" after the extra key, and both members
            // must receive "abxz".
            ASSERT_TRUE(dlg.UpdateData(true));
            EXPECT_EQ(dlg.m_strText, text.strShown + "z");
            EXPECT_EQ(dlg.m_strOther, text.strShown + "z");
            // No notification ever saw a line break.
            for (const QString& str : dlg.m_changes)
                EXPECT_FALSE(str.contains(u'\r') || str.contains(u'\n'));
            // Emptied so that the next round judges its own notifications and a failure is
            // reported under the right trace.
            dlg.m_changes.clear();
        }
    }
}

// The line cut and the limit act on input, not on text the program sets. The stored value is 8
// units long against a limit of 4.
TEST(DialogEdit, TheProgramsOwnTextStaysAsItIs) {
    CEditDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CDialogDriver d(dlg);
    dlg.LimitText(10, 4);
    // Starts before UpdateData(false), so a beep caused by showing the long value would appear as
    // an extra record below.
    CMessageCapture capture;
    // A stored value may hold a line break or be longer than the limit: it is shown as it is.
    dlg.m_strText = "a\rb\nlong";
    dlg.UpdateData(false);
    EXPECT_EQ(d.Text(10), "a\rb\nlong");
    auto* pEdit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(10));
    pEdit->setFocus();
    pEdit->end(false);
    // Nothing more fits; deleting does.
    QTest::sendKeyEvent(QTest::Click, pEdit, Qt::Key_unknown, "x", Qt::NoModifier);
    EXPECT_EQ(d.Text(10), "a\rb\nlong");
    // Leaves 7 units, still above the limit of 4; it is accepted because the text gets shorter.
    QTest::keyClick(pEdit, Qt::Key_Backspace);
    EXPECT_EQ(d.Text(10), "a\rb\nlon");
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_strText, "a\rb\nlon");
    // One record, from the refused "x": a bare beep has neither text nor caption.
    EXPECT_EQ(capture.m_records, std::vector<CMessageBoxRecord>({{{}, {}, true}}));
}

// The limit is 6 in each row. Keys are separate edits: after "abcd", "e" and "f" fit while "g",
// "h" and "i" beep once each, three in all. A paste is one edit and beeps once, however much of it
// is cut.
TEST(DialogEdit, LimitedEditCutsWhatDoesNotFitAndBeepsOncePerCutEdit) {
    const struct {
        const char* pszCase;
        EditLengthFn fnLength;
        QString strBefore;
        std::function<void(QLineEdit*)> input;
        QString strAfter;
        int nBeeps;
    } kRows[] = {
        {"typed within the limit",
         {},
         "ab",
         [](QLineEdit* p) { QTest::keyClicks(p, "cdef"); },
         "abcdef",
         0},
        {"typed past the limit",
         {},
         "abcd",
         [](QLineEdit* p) { QTest::keyClicks(p, "efghi"); },
         "abcdef",
         3},
        {"pasted past the limit",
         {},
         "ab",
         [](QLineEdit* p) {
             QGuiApplication::clipboard()->setText("123456");
             p->paste();
         },
         "ab1234",
         1},
        {"pasted lines past the limit",
         {},
         "ab",
         [](QLineEdit* p) {
             // Loses text both to the line break and to the limit, yet beeps once.
             QGuiApplication::clipboard()->setText("123456\r\n7");
             p->paste();
         },
         "ab1234",
         1},
        {"pasted lines within the limit",
         {},
         "ab",
         [](QLineEdit* p) {
             // The line is cut first: "12" remains and fits, so there is no beep although the
             // whole paste would have passed the limit.
             QGuiApplication::clipboard()->setText("12\r\n3456");
             p->paste();
         },
         "ab12",
         0},
        {"measured by the dialog", WideCountsTwo, "ab",
         [](QLineEdit* p) {
             // "ab" measures 2 and "漢字" adds 4, which fills the limit. "仮" is cut with the first
             // beep and the "c" typed next is refused with the second.
             QInputMethodEvent commit;
             commit.setCommitString("漢字仮");
             QApplication::sendEvent(p, &commit);
             QTest::keyClicks(p, "c");
         },
         "ab漢字", 2},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        CEditDlg dlg;
        ASSERT_TRUE(dlg.Create());
        CDialogDriver d(dlg);
        dlg.LimitText(10, 6, row.fnLength);
        d.Type(10, row.strBefore);
        // Created after the starting text is typed, so that only the row's input is counted.
        CMessageCapture capture;
        row.input(qobject_cast<QLineEdit*>(dlg.GetDlgItem(10)));
        EXPECT_EQ(d.Text(10), row.strAfter);
        EXPECT_EQ(capture.m_records,
                  std::vector<CMessageBoxRecord>(size_t(row.nBeeps), {{}, {}, true}));
        // The other edit has no limit.
        d.Type(11, "123456789");
        EXPECT_EQ(d.Text(11), "123456789");
        // The count has not moved: nine characters went into edit 11 without a beep.
        EXPECT_EQ(capture.m_records.size(), size_t(row.nBeeps));
    }
}

// Pins the form of record that the limit tests count: beep set, both strings empty.
TEST(DialogEdit, BareBeepGoesToTheHook) {
    CMessageCapture capture;
    CMessageBox::MessageBeep();
    EXPECT_EQ(capture.m_records, std::vector<CMessageBoxRecord>({{{}, {}, true}}));
}

} // namespace

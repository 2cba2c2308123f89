// What a screen reader finds in the main window: the sheet and the preview have names, the
// toolbar's buttons have names of their own, and no tip or name holds a control character.
#include "AppFixture.h"

#include "platform/CommandActions.h"
#include "platform/FrameworkIds.h"
#include "platform/PreviewView.h"
#include "platform/ToolBar.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QPrinter>
#include <QSet>
#include <QToolButton>
#include <algorithm>

namespace {

// Checks what assistive technology is told about the main window, through Qt's accessibility
// interfaces. One helper reads a widget's accessible text, and another scans the tips, names and
// descriptions of the widgets below a window for control characters. Each test starts the program
// before it looks at the frame, and two of them also send the preview command so that the preview
// is covered. A widget without an accessible interface reads as an empty string, so it fails a
// comparison of names but passes the scan.
QString AccessibleText(QWidget* pWidget, QAccessible::Text eText) {
    QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(pWidget);
    return pInterface ? pInterface->text(eText) : QString();
}

// Tab and line feed fall in this category, so a shortcut left behind a tab in a tip is caught; an
// empty string passes.
bool HasControlCharacter(const QString& str) {
    return std::any_of(str.begin(), str.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Every tip, name and description of the window's widgets.
void ExpectNoControlCharacters(QWidget* pWindow) {
    for (QWidget* pWidget : pWindow->findChildren<QWidget*>()) {
        for (const QString& str : {pWidget->toolTip(), AccessibleText(pWidget, QAccessible::Name),
                                   AccessibleText(pWidget, QAccessible::Description)})
            EXPECT_FALSE(HasControlCharacter(str))
                << pWidget->metaObject()->className() << ": " << str.toStdString();
    }
}

TEST_F(AppTest, TheSheetAndThePreviewHaveNames) {
    Start();
    EXPECT_EQ(AccessibleText(View(), QAccessible::Name), QString::fromUtf8("名刺の用紙"));
    // With PDF output the preview does not depend on a printer being installed.
    m_pApp->GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    ASSERT_TRUE(Frame()->SendCommand(ID_FILE_PRINT_PREVIEW));
    CPreviewView* pPreview = CPreviewView::GetPreview(Frame());
    ASSERT_NE(pPreview, nullptr);
    EXPECT_EQ(AccessibleText(pPreview, QAccessible::Name), QString::fromUtf8("印刷プレビュー"));
}

TEST_F(AppTest, ToolbarTipsAreTheButtonsNamesWithoutMnemonicOrKey) {
    Start();
    const QList<QToolButton*> buttons = Frame()->GetToolBar()->findChildren<QToolButton*>();
    QSet<QString> names;
    int nButtons = 0;
    for (QToolButton* pButton : buttons) {
        // QToolBar has an extension button of its own, which stands for no command and has no
        // default action.
        if (!pButton->defaultAction())
            continue;
        ++nButtons;
        const QString strName = AccessibleText(pButton, QAccessible::Name);
        SCOPED_TRACE(strName.toStdString());
        EXPECT_FALSE(strName.isEmpty());
        EXPECT_FALSE(names.contains(strName)) << "two buttons share a name";
        names.insert(strName);
        EXPECT_EQ(pButton->toolTip(), strName);
        EXPECT_FALSE(strName.contains(u'(')) << "the mnemonic";
    }
    // The bar has 15 slots, 4 of them separators, which leaves 11. The count also fails a loop
    // that found no buttons.
    EXPECT_EQ(nButtons, 11);
    // 印刷, whose menu text is 印刷(&P)...<tab>Ctrl+P.
    QAction* pPrint = Frame()->GetCommandActions()->FindAction(ID_FILE_PRINT);
    ASSERT_NE(pPrint, nullptr);
    EXPECT_EQ(pPrint->toolTip(), QString::fromUtf8("印刷"));
    // A text changed later changes the tip with it.
    pPrint->setText(QString::fromUtf8("印字(&P)...\tCtrl+P"));
    // The tip is derived from the text: 印字(&P)...<tab>Ctrl+P loses the mnemonic, the dots and the
    // key.
    EXPECT_EQ(pPrint->toolTip(), QString::fromUtf8("印字"));
    ExpectNoControlCharacters(Frame());
}

TEST_F(AppTest, NoTipOrNameOfTheWindowHoldsAControlCharacter) {
    Start();
    ExpectNoControlCharacters(Frame());
    m_pApp->GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    ASSERT_TRUE(Frame()->SendCommand(ID_FILE_PRINT_PREVIEW));
    ASSERT_NE(CPreviewView::GetPreview(Frame()), nullptr);
    // The first scan ran before the preview was opened, so this second one is what reaches its
    // widgets.
    ExpectNoControlCharacters(Frame());
}

} // namespace

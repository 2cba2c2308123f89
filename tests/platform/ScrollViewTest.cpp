// The scroll view: scrolling moves the sheet under the window the way the bars say.
#include "platform/ScrollView.h"
#include "gdi/DC.h"
#include "gdi/Gdi.h"

#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A sheet with one line across it, an inch below its top, and one an inch right of its left.
class CLinesView : public CScrollView {
public:
    void OnDraw(CDC* pDC) override {
        CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
        CPen* pOld = pDC->SelectObject(&pen);
        pDC->MoveTo(0, -100);
        pDC->LineTo(700, -100);
        pDC->MoveTo(100, 0);
        pDC->LineTo(100, -1000);
        pDC->SelectObject(pOld);
    }
};

// The first dark row and column of the view's picture.
QPoint DarkLines(QWidget* pWidget) {
    const QImage image = pWidget->grab().toImage();
    QPoint pt(-1, -1);
    for (int y = 0; y < image.height() && pt.y() < 0; ++y) {
        int nDark = 0;
        for (int x = 0; x < image.width(); ++x)
            nDark += qGray(image.pixel(x, y)) < 100;
        if (nDark > image.width() / 2)
            pt.setY(y);
    }
    for (int x = 0; x < image.width() && pt.x() < 0; ++x) {
        int nDark = 0;
        for (int y = 0; y < image.height(); ++y)
            nDark += qGray(image.pixel(x, y)) < 100;
        if (nDark > image.height() / 2)
            pt.setX(x);
    }
    return pt;
}

TEST(ScrollView, ScrollingMovesTheSheetUpAndLeft) {
    CLinesView view;
    view.resize(300, 300);
    view.SetScrollSizes(MM_LOENGLISH, CSize{760, 1195});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QPoint ptBefore = DarkLines(view.viewport());
    ASSERT_GT(ptBefore.x(), 30);
    ASSERT_GT(ptBefore.y(), 30);
    view.horizontalScrollBar()->setValue(20);
    view.verticalScrollBar()->setValue(30);
    const QPoint ptAfter = DarkLines(view.viewport());
    // One logical unit of rounding either way.
    EXPECT_NEAR(ptAfter.x(), ptBefore.x() - 20, 2);
    EXPECT_NEAR(ptAfter.y(), ptBefore.y() - 30, 2);
}

} // namespace

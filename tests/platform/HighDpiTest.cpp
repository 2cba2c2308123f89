// On a desktop scaled to 200 % the sheet grows with the rest of the interface: an inch of the
// sheet is the logical inch, twice as many device pixels.
#include "gdi/DC.h"
#include "gdi/Gdi.h"
#include "platform/ScrollView.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A line across the sheet an inch from its left.
class CInchView : public CScrollView {
public:
    void OnDraw(CDC* pDC) override {
        CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
        CPen* pOld = pDC->SelectObject(&pen);
        pDC->MoveTo(100, 0);
        pDC->LineTo(100, -1000);
        pDC->SelectObject(pOld);
    }
};

TEST(HighDpi, TheSheetScalesWithTheDesktop) {
    ASSERT_EQ(qgetenv("QT_SCALE_FACTOR"), "2");
    CInchView view;
    view.resize(300, 300);
    view.SetScrollSizes(MM_LOENGLISH, CSize{760, 1195});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_DOUBLE_EQ(view.ScreenDpiX(), 96.0);
    const QImage image = view.viewport()->grab().toImage();
    ASSERT_DOUBLE_EQ(image.devicePixelRatio(), 2.0);
    int nColumn = -1;
    for (int x = 0; x < image.width() && nColumn < 0; ++x) {
        int nDark = 0;
        for (int y = 0; y < image.height(); ++y)
            nDark += qGray(image.pixel(x, y)) < 100;
        if (nDark > image.height() / 2)
            nColumn = x;
    }
    // An inch is 96 logical pixels, 192 device pixels.
    EXPECT_NEAR(nColumn, 192, 2);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    // As the shared test main: a private runtime folder rather than Qt's warning.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

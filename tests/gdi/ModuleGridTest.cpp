// A module grid drawn through the device context: exact squares of whole pixels on an image,
// light behind them, one trace record, and the same calls when composed and painted later.
#include "Render.h"
#include "gdi/ComposedPage.h"
#include "gdi/TraceDC.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A 5 × 5 grid, dark where (row + 2 column) % 3 is 0, so that runs of both colours occur.
CModuleGrid TestGrid() {
    CModuleGrid grid;
    grid.nModules = 5;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            grid.cells.push_back((r + 2 * c) % 3 == 0 ? 1 : 0);
    grid.strKind = "qr";
    grid.strLevel = "M";
    grid.strText = "山田";
    return grid;
}

bool IsDarkPixel(QRgb rgb) {
    return qGray(rgb) < 128;
}

} // namespace

TEST(ModuleGrid, EveryModuleIsASquareOfWholePixels) {
    const CModuleGrid grid = TestGrid();
    // 50 and 47 hundredths at 300 dpi: 150 pixels, 30 a module; 141 pixels, 28 a module with
    // the pixel left over in the border.
    for (const int nSize : {50, 47}) {
        const int nPixels = nSize * 3;
        const int nModule = nPixels / 5;
        const QImage image = RenderImage(300, QSize(400, 400), [&](CDC& dc) {
            // A line under the code: the code's square is cleared.
            dc.MoveTo(0, -60);
            dc.LineTo(120, -60);
            dc.DrawModules(30, -30, nSize, grid);
        });
        const int nOrigin = 90 + (nPixels - nModule * 5 + 1) / 2;
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                const bool bDark = grid.IsDark(r, c);
                for (int y = 0; y < nModule; ++y) {
                    for (int x = 0; x < nModule; ++x) {
                        ASSERT_EQ(IsDarkPixel(image.pixel(nOrigin + c * nModule + x,
                                                          nOrigin + r * nModule + y)),
                                  bDark)
                            << "size " << nSize << " module " << r << "," << c << " at " << x << ","
                            << y;
                    }
                }
            }
        }
        // Nothing dark in the square outside the grid: the line under it is gone.
        for (int y = 90; y < 90 + nPixels; ++y) {
            for (int x = 90; x < 90 + nPixels; ++x) {
                const bool bInGrid = x >= nOrigin && x < nOrigin + 5 * nModule && y >= nOrigin &&
                                     y < nOrigin + 5 * nModule;
                if (!bInGrid) {
                    ASSERT_FALSE(IsDarkPixel(image.pixel(x, y))) << x << "," << y;
                }
            }
        }
        EXPECT_TRUE(IsDarkPixel(image.pixel(60, 180))) << "the line outside the square stays";
    }
}

TEST(ModuleGrid, TheTraceRecordsTheBoxAndWhatItEncodes) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, CRect{0, 0, 826, -1169});
    dc.SetMapMode(MM_LOENGLISH);
    const CModuleGrid grid = TestGrid();
    EXPECT_TRUE(dc.DrawModules(30, -40, 50, grid));
    CModuleGrid broken = grid;
    broken.cells.pop_back();
    EXPECT_FALSE(dc.DrawModules(30, -40, 50, broken)) << "cells that do not fill the grid";
    EXPECT_FALSE(dc.DrawModules(30, -40, 0, grid)) << "no size";
    const QList<QByteArray> lines = buffer.data().split('\n');
    ASSERT_EQ(lines.size(), 2) << buffer.data().toStdString();
    const QJsonObject record = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(record["op"].toString(), "code");
    EXPECT_EQ(record["kind"].toString(), "qr");
    EXPECT_EQ(record["x"].toInt(), 30);
    EXPECT_EQ(record["y"].toInt(), -40);
    EXPECT_EQ(record["size"].toInt(), 50);
    EXPECT_EQ(record["level"].toString(), "M");
    EXPECT_EQ(record["modules"].toInt(), 5);
    EXPECT_EQ(record["text"].toString(), "山田");
    EXPECT_EQ(
        record["sha256"].toString(),
        QCryptographicHash::hash(QString("山田").toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(record["cells"].toString().size(), 64);
}

TEST(ModuleGrid, AComposedPagePaintsTheSameCall) {
    const CModuleGrid grid = TestGrid();
    CComposedPage page;
    page.nPage = 1;
    CDrawCall call;
    call.nMapMode = MM_LOENGLISH;
    call.x1 = 30;
    call.y1 = -40;
    call.x2 = 50;
    call.pModules = std::make_shared<const CModuleGrid>(grid);
    page.calls.push_back(call);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, CRect{0, 0, 826, -1169});
    ASSERT_TRUE(PaintComposedPage(&dc, page));
    QBuffer direct;
    direct.open(QIODevice::WriteOnly);
    CTraceDC dcDirect(&direct, CRect{0, 0, 826, -1169});
    dcDirect.StartPage(1);
    dcDirect.SetMapMode(MM_LOENGLISH);
    dcDirect.DrawModules(30, -40, 50, grid);
    EXPECT_EQ(buffer.data(), direct.data());
}

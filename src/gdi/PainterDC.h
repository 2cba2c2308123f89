// CDC on a QPainter: the window, print preview, the printer and PDF/PNG/SVG files.
#pragma once

#include "gdi/DC.h"
#include "gdi/PageDevice.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRectF>

class CPainterDC : public CDC {
public:
    // A painter that is already active (a window's paint). The window origin sits at the
    // painter's (0, 0); rcDevice is the area to paint, in device pixels, and drawing outside it
    // is clipped (the painter's clip is narrowed to it).
    CPainterDC(QPainter* pPainter, double dDpiX, double dDpiY, const QRectF& rcDevice);
    // A paged device; painters come from it at StartPage. The DC keeps its state across pages.
    explicit CPainterDC(CPageDevice* pDevice);

    CRect GetClipBox() const override;
    bool StartPage(int nPage) override;
    bool EndPage(int nPage) override;

    QPainter* GetPainter() const { return m_pPainter; }

protected:
    void OnTextOut(int x, int y, const QString& str) override;
    void OnLine(int x1, int y1, int x2, int y2) override;
    void OnPicture(const CRect& rcBox, const CRect& rcClip,
                   const std::shared_ptr<const CPicture>& pPicture) override;
    void OnModules(int x, int y, int nSize, const CModuleGrid& grid) override;
    double DeviceDpiX() const override { return m_dDpiX; }
    double DeviceDpiY() const override { return m_dDpiY; }

private:
    // The device point of a logical point (the corner of its pixel, not the centre).
    QPointF ToDevice(double x, double y) const;
    // A grid's picture, nPixels × nPixels a module; the same picture (one image in a PDF) for
    // the cards that show the same code.
    const QImage& ModuleImage(const CModuleGrid& grid, int nPixels);

    QPainter* m_pPainter = nullptr;
    CPageDevice* m_pDevice = nullptr;
    double m_dDpiX = 96;
    double m_dDpiY = 96;
    QRectF m_rcDevice;
    QHash<QByteArray, QImage> m_moduleImages;
};

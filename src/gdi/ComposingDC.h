// A device context with the geometry of a page device (clip box, resolution) that keeps each
// page's drawing calls and hands the page to a CPageChannel instead of painting it, for a sheet
// composed on a thread of its own.
#pragma once

#include "gdi/FontCache.h"
#include "gdi/PageChannel.h"
#include "gdi/PainterDC.h"

class CComposingDC : public CPainterDC {
public:
    CComposingDC(CPageDevice* pDevice, CPageChannel* pChannel)
        : CPainterDC(pDevice), m_pChannel(pChannel) {}

    bool StartPage(int nPage) override;
    bool EndPage(int nPage) override;

    // The text's size through the channel; a sheet measures the same texts on every page, so
    // each is asked for once.
    QSizeF Measure(const LOGFONT& lf, const QString& str);

protected:
    void OnTextOut(int x, int y, const QString& str) override;
    void OnLine(int x1, int y1, int x2, int y2) override;
    void OnPicture(const CRect& rcBox, const CRect& rcClip,
                   const std::shared_ptr<const CPicture>& pPicture) override;
    void OnModules(int x, int y, int nSize, const CModuleGrid& grid) override;

private:
    CDrawCall State() const;

    CPageChannel* m_pChannel;
    CComposedPage m_page;
    CLruCache<CTextKey, QSizeF> m_measured{1024};
};

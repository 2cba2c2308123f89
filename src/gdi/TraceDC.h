// CDC that records every drawing call as one JSON object per line.
#pragma once

#include "gdi/DC.h"

#include <QByteArray>
#include <QIODevice>
#include <functional>

class CTraceDC : public CDC {
public:
    // rcClip: the surface in logical units (MM_LOENGLISH, normalised), for example a page.
    CTraceDC(QIODevice* pOut, const CRect& rcClip);

    CRect GetClipBox() const override { return m_rcClip; }
    bool StartPage(int nPage) override;
    // Members that follow "n" in page nPage's record, such as "\"side\":\"back\"" (JSON, no
    // leading comma); none while fn is empty or gives an empty text.
    void SetPageFields(std::function<QByteArray(int nPage)> fn) { m_fnPageFields = std::move(fn); }
    bool EndPage(int nPage) override;
    // False once a write to the output failed.
    bool IsOk() const { return m_bOk; }
    // Pushes buffered records to a file (EndPage does too); false once a write failed.
    bool Flush();

protected:
    void OnTextOut(int x, int y, const QString& str) override;
    void OnLine(int x1, int y1, int x2, int y2) override;
    void OnPicture(const CRect& rcBox, const CRect& rcClip,
                   const std::shared_ptr<const CPicture>& pPicture) override;
    void OnModules(int x, int y, int nSize, const CModuleGrid& grid) override;
    double DeviceDpiX() const override { return 100; }
    double DeviceDpiY() const override { return 100; }

private:
    void Emit(const QByteArray& line);

    QIODevice* m_pOut;
    CRect m_rcClip;
    bool m_bOk = true;
    std::function<QByteArray(int nPage)> m_fnPageFields;
};

// Renders a view or the sheet into the trace back end and gives the records back.
#pragma once

#include "gdi/TraceDC.h"
#include "settings/DesignReader.h"
#include "view/CardSheet.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <vector>

// A sheet that reads the program's profile for each paint, as the window's does.
class CProfileSheet : public CCardSheet {
public:
    CProfileSheet() { SetDesignSource(ReadAppDesign); }
};

// An A4 page in logical units.
inline const CRect kA4{0, 0, 826, -1169};

inline std::vector<QJsonObject> ParseTrace(const QByteArray& bytes) {
    std::vector<QJsonObject> records;
    for (const QByteArray& line : bytes.split('\n')) {
        if (!line.isEmpty())
            records.push_back(QJsonDocument::fromJson(line).object());
    }
    return records;
}

inline std::vector<QJsonObject> TraceDraw(CView& view, bool bPrinting = false,
                                          const CRect& rcClip = kA4) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, rcClip);
    dc.SetPrinting(bPrinting);
    view.OnPrepareDC(&dc);
    view.OnDraw(&dc);
    return ParseTrace(buffer.data());
}

// Runs the print loop over pages nFrom..nTo (0: the view's own range) into the trace.
inline std::vector<QJsonObject> TracePrint(CView& view, int nFrom = 0, int nTo = 0) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, kA4);
    CPrintInfo info;
    info.m_bDirect = true;
    view.OnPreparePrinting(&info);
    if (nFrom > 0)
        info.SetPageRange(nFrom, nTo);
    RunPrintLoop(&view, &dc, &info);
    return ParseTrace(buffer.data());
}

inline std::vector<QJsonObject> OfKind(const std::vector<QJsonObject>& records,
                                       const QString& strOp) {
    std::vector<QJsonObject> out;
    for (const QJsonObject& record : records) {
        if (record["op"].toString() == strOp)
            out.push_back(record);
    }
    return out;
}

inline QStringList Texts(const std::vector<QJsonObject>& records) {
    QStringList texts;
    for (const QJsonObject& record : OfKind(records, "text"))
        texts << record["text"].toString();
    return texts;
}

// The texts of each page of a traced print job.
inline std::vector<QStringList> PageTexts(const std::vector<QJsonObject>& records) {
    std::vector<QStringList> pages;
    for (const QJsonObject& r : records) {
        if (r["op"].toString() == "page")
            pages.emplace_back();
        else if (r["op"].toString() == "text" && !pages.empty())
            pages.back() << r["text"].toString();
    }
    return pages;
}

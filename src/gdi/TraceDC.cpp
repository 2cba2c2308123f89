/*
 * Writes each page start and drawing call as one JSON object on a line of its own, so that a job's
 * output can be compared as text. The handlers build a line from the call's arguments and the
 * currently selected font, pen and colours, and Emit writes it. The first failed write clears
 * m_bOk, which stops all later output. The drawing handlers return nothing, so a failure reaches
 * the caller through StartPage, EndPage or Flush.
 */
#include "gdi/TraceDC.h"

#include "gdi/Picture.h"

#include <QCryptographicHash>
#include <QFileDevice>

namespace {

QByteArray JsonString(const QString& str) {
    const QByteArray utf8 = str.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out.append('"');
    for (const char ch : utf8) {
        // Bytes of a multi-byte UTF-8 character are 0x80 or more; as signed chars they would be
        // negative and be taken for control characters. As unsigned they pass through unchanged.
        const auto uch = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out.append('\\');
            out.append(ch);
        } else if (uch < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            out.append("\\u00");
            out.append(kHex[uch >> 4]);
            out.append(kHex[uch & 0xF]);
        } else {
            out.append(ch);
        }
    }
    out.append('"');
    return out;
}

// A style without a case of its own is written as solid.
const char* StyleName(int nStyle) {
    switch (nStyle) {
    case PS_DASH:
        return "dash";
    case PS_DOT:
        return "dot";
    case PS_DASHDOT:
        return "dashdot";
    case PS_DASHDOTDOT:
        return "dashdotdot";
    default:
        return "solid";
    }
}

QByteArray RectArray(const CRect& rc) {
    return '[' + QByteArray::number(rc.left) + ',' + QByteArray::number(rc.top) + ',' +
           QByteArray::number(rc.right) + ',' + QByteArray::number(rc.bottom) + ']';
}

QByteArray FontObject(const LOGFONT& lf) {
    const struct {
        const char* pszKey;
        int nValue;
    } fields[] = {
        {"height", lf.lfHeight},
        {"width", lf.lfWidth},
        {"escapement", lf.lfEscapement},
        {"orientation", lf.lfOrientation},
        {"weight", lf.lfWeight},
        {"italic", lf.lfItalic},
        {"underline", lf.lfUnderline},
        {"strikeout", lf.lfStrikeOut},
        {"charset", lf.lfCharSet},
        {"outprecision", lf.lfOutPrecision},
        {"clipprecision", lf.lfClipPrecision},
        {"quality", lf.lfQuality},
        {"pitchandfamily", lf.lfPitchAndFamily},
    };
    QByteArray out = "{";
    // Each number is followed by a comma, which is right because the face name comes last. The
    // fields keep the table's order, so equal fonts give equal text.
    for (const auto& field : fields) {
        out += '"';
        out += field.pszKey;
        out += "\":";
        out += QByteArray::number(field.nValue);
        out += ',';
    }
    out += "\"face\":" + JsonString(lf.lfFaceName) + '}';
    return out;
}

} // namespace

CTraceDC::CTraceDC(QIODevice* pOut, const CRect& rcClip) : m_pOut(pOut), m_rcClip(rcClip) {}

bool CTraceDC::StartPage(int nPage) {
    // The extra fields go in as they are: they must be finished JSON members, without braces or a
    // leading comma.
    const QByteArray fields = m_fnPageFields ? m_fnPageFields(nPage) : QByteArray();
    Emit("{\"op\":\"page\",\"n\":" + QByteArray::number(nPage) +
         (fields.isEmpty() ? QByteArray() : ',' + fields) + '}');
    return m_bOk;
}

// Flushing after each page lets a full disk show at that page instead of at the end of the job.
bool CTraceDC::EndPage(int) {
    return Flush();
}

bool CTraceDC::Flush() {
    // A buffered file reports a full disk only when the buffer goes out.
    auto* pFile = qobject_cast<QFileDevice*>(m_pOut);
    // For a device that is not a file, such as a memory buffer, the cast gives null and only the
    // write results count.
    if (m_bOk && pFile && !pFile->flush())
        m_bOk = false;
    return m_bOk;
}

// A stock font is written as null instead of its LOGFONT fields.
void CTraceDC::OnTextOut(int x, int y, const QString& str) {
    const CFont* pFont = GetCurrentFont();
    QByteArray line =
        "{\"op\":\"text\",\"x\":" + QByteArray::number(x) + ",\"y\":" + QByteArray::number(y) +
        ",\"text\":" + JsonString(str) + ",\"color\":" + QByteArray::number(GetTextColor()) +
        ",\"bkmode\":" + (GetBkMode() == TRANSPARENT ? "\"transparent\"" : "\"opaque\"") +
        ",\"font\":" + (IsStockFont(pFont) ? "null" : FontObject(pFont->GetLogFont())) + '}';
    Emit(line);
}

void CTraceDC::OnLine(int x1, int y1, int x2, int y2) {
    const CPen* pPen = GetCurrentPen();
    Emit("{\"op\":\"line\",\"x1\":" + QByteArray::number(x1) + ",\"y1\":" + QByteArray::number(y1) +
         ",\"x2\":" + QByteArray::number(x2) + ",\"y2\":" + QByteArray::number(y2) +
         ",\"pen\":{\"style\":\"" + StyleName(pPen->GetStyle()) +
         "\",\"width\":" + QByteArray::number(pPen->GetWidth()) +
         ",\"color\":" + QByteArray::number(pPen->GetColor()) + "}}");
}

// The picture is named by the hash of its file, so its pixels stay out of the trace; pPicture must
// not be null.
void CTraceDC::OnPicture(const CRect& rcBox, const CRect& rcClip,
                         const std::shared_ptr<const CPicture>& pPicture) {
    Emit("{\"op\":\"picture\",\"box\":" + RectArray(rcBox) + ",\"clip\":" + RectArray(rcClip) +
         ",\"hash\":\"" + pPicture->GetHash().toLatin1() + "\"}");
}

void CTraceDC::OnModules(int x, int y, int nSize, const CModuleGrid& grid) {
    // The modules themselves by their hash: the text and level say what they are.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The cells are hashed as one run of bytes without row ends, so the grid's width is written
    // separately as "modules". In the line, "sha256" belongs to the text and "cells" to the grid.
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(grid.cells.data()),
                                qsizetype(grid.cells.size())));
    const QByteArray textHash =
        QCryptographicHash::hash(grid.strText.toUtf8(), QCryptographicHash::Sha256).toHex();
    Emit("{\"op\":\"code\",\"kind\":" + JsonString(grid.strKind) +
         ",\"x\":" + QByteArray::number(x) + ",\"y\":" + QByteArray::number(y) +
         ",\"size\":" + QByteArray::number(nSize) + ",\"level\":" + JsonString(grid.strLevel) +
         ",\"modules\":" + QByteArray::number(grid.nModules) +
         ",\"text\":" + JsonString(grid.strText) + ",\"sha256\":\"" + textHash + "\",\"cells\":\"" +
         hash.result().toHex() + "\"}");
}

// After a failure nothing more is written, so the trace has no gap with later lines behind it.
void CTraceDC::Emit(const QByteArray& line) {
    if (!m_bOk)
        return;
    if (!m_pOut || !m_pOut->isWritable()) {
        m_bOk = false;
        return;
    }
    const QByteArray bytes = line + '\n';
    // A short write counts as a failure too, as it leaves a broken line.
    if (m_pOut->write(bytes) != bytes.size())
        m_bOk = false;
}

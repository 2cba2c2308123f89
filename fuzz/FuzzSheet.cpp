// A whole sheet composed on the trace back end from a fuzzed profile: on screen, in the item
// dialog's single-card mode and printed (first pages and the last one). Every record is one
// JSON object; and for grids small enough to draw in full, drawing only the cards that can show
// puts the same records on the surface, leaves the serial counter and the title where the full
// drawing does, and draws nothing the full drawing does not.
//
// The surface is A4 unless the profile's [Fuzz] Clip holds four numbers: left top right bottom.
#include "FuzzCommon.h"
#include "gdi/TraceDC.h"
#include "settings/DesignReader.h"
#include "settings/LeadingInt.h"
#include "settings/ProfileStore.h"
#include "view/CardSheet.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

// y falls going down the page, so bottom is less than top, and every test against this rectangle
// relies on that order.
const CRect kA4{0, 0, 826, -1169};
// Above this many cards the full drawing is too slow to compare with on every input.
constexpr std::int64_t kMaxCompared = 200;

using CContext = std::function<QString()>;

struct CRecord {
    QByteArray line;
    QJsonObject object;
};

// A blank piece, such as the one after a final line end, is skipped; any other line must parse on
// its own or the check fails.
std::vector<CRecord> Records(const QByteArray& trace, const CContext& context) {
    std::vector<CRecord> records;
    for (const QByteArray& line : trace.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        FuzzCheckWith(error.error == QJsonParseError::NoError && doc.isObject() &&
                          doc.object().contains("op"),
                      "a trace record is not a JSON object with an op",
                      [&] { return context() + "\n" + FuzzEscape(line); });
        // The raw bytes stay beside the parsed object: drawings are compared byte for byte, while
        // positions are read from the object.
        records.push_back({line, doc.object()});
    }
    return records;
}

// Each call gets its own buffer and device, so traces never mix, but the sheet is the caller's and
// keeps whatever state the drawing leaves in it.
std::vector<CRecord> Draw(CCardSheet& sheet, const CRect& rcClip, const CContext& context) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, rcClip);
    sheet.OnPrepareDC(&dc);
    sheet.OnDraw(&dc);
    return Records(buffer.data(), context);
}

// Records whose ink certainly falls on the surface, as the view's own tests judge them.
bool Inside(const QJsonObject& r, const CRect& rc) {
    // Records within 5 units of an edge don't count, as the two drawings may differ there. On kA4
    // a text must have x from 5 to 821 and y from -5 to -1164.
    const int m = 5;
    auto inX = [&](qint64 x) { return x >= rc.left + m && x <= rc.right - m; };
    auto inY = [&](qint64 y) { return y <= rc.top - m && y >= rc.bottom + m; };
    const QString strOp = r["op"].toString();
    if (strOp == "text")
        return inX(r["x"].toInteger()) && inY(r["y"].toInteger());
    if (strOp == "line") {
        const qint64 x1 = r["x1"].toInteger(), x2 = r["x2"].toInteger();
        const qint64 y1 = r["y1"].toInteger(), y2 = r["y2"].toInteger();
        // The line's bounding box has to overlap the shrunken surface; no end need lie on it. On
        // kA4 a horizontal line from x -100 to 900 counts, though both ends are outside.
        return std::max(x1, x2) >= rc.left + m && std::min(x1, x2) <= rc.right - m &&
               std::max(y1, y2) >= rc.bottom + m && std::min(y1, y2) <= rc.top - m;
    }
    // Records of other kinds have no position test, so they must match in both drawings wherever
    // they are.
    return true;
}

std::vector<QByteArray> Near(const std::vector<CRecord>& records, const CRect& rc) {
    std::vector<QByteArray> out;
    for (const CRecord& r : records) {
        if (Inside(r.object, rc))
            out.push_back(r.line);
    }
    return out;
}

// One pass matches greedily in order, and each record of all is used up at most once. A, A is
// found in A, B, A but not in A, B; an empty part is always found.
bool IsSubsequence(const std::vector<CRecord>& part, const std::vector<CRecord>& all) {
    size_t i = 0;
    for (const CRecord& r : all) {
        if (i < part.size() && part[i].line == r.line)
            ++i;
    }
    return i == part.size();
}

CRect ClipOf(CProfileStore& profile) {
    const QStringList parts =
        profile.GetProfileString("Fuzz", "Clip", QString()).split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return kA4;
    int n[4];
    for (int i = 0; i < 4; ++i)
        n[i] = LeadingDecimalInt(parts[i]) * 16;
    // Corners may come in any order; sorting them keeps left <= right and bottom <= top. Scaled
    // values 160, 48, 80, 320 give left 80, top 320, right 160, bottom 48.
    return CRect{std::min(n[0], n[2]), std::max(n[1], n[3]), std::max(n[0], n[2]),
                 std::min(n[1], n[3])};
}

void Print(CCardSheet& sheet, int nFrom, int nTo, const CContext& context) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, kA4);
    dc.SetPrinting(true);
    CPrintInfo info;
    info.m_bDirect = true;
    sheet.OnPreparePrinting(&info);
    // Set after OnPreparePrinting, so that the range asked for replaces any the sheet put there.
    info.SetPageRange(nFrom, nTo);
    info.m_rectDraw = kA4;
    FuzzCheckWith(RunPrintLoop(&sheet, &dc, &info), "the print loop failed", context);
    int nPages = 0;
    for (const CRecord& r : Records(buffer.data(), context))
        nPages += r.object["op"].toString() == "page";
    FuzzCheckWith(nPages == nTo - nFrom + 1, "not every page was printed", [&] {
        return context() +
               QStringLiteral("\npages %1-%2, printed %3").arg(nFrom).arg(nTo).arg(nPages);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    FuzzInitApp(true);
    // One sheet serves all inputs and is never deleted, so a mode set for one input lasts into the
    // next unless it is put back.
    static CCardSheet* s_pSheet = [] {
        CCardSheet* pSheet = new CCardSheet;
        pSheet->SetDesignSource(ReadAppDesign);
        return pSheet;
    }();
    CCardSheet& sheet = *s_pSheet;
    const QByteArray bytes(reinterpret_cast<const char*>(pData), qsizetype(nSize));
    const QString strPath = FuzzScratchDir() + "/zarvok.ini";
    // The file must hold the new bytes before SetPath and ReadDesign, or the sheet would be laid
    // out from an earlier input.
    FuzzWriteFile(strPath, bytes);
    CProfileStore& profile = GetAppProfile();
    profile.SetPath(strPath);
    const CContext context = [&] { return "profile: " + FuzzEscape(bytes); };

    sheet.SetSingleCard(false);
    sheet.ReadDesign();
    const CRect rcClip = ClipOf(profile);
    CCardSheet::SetCullThreshold(4096);
    const std::vector<CRecord> screen = Draw(sheet, rcClip, context);

    // Multiplied in 64 bits because both counts come from fuzzed text: 100000 columns by 100000
    // lines would overflow an int. Columns count as at least 1 and lines as at least 0.
    const std::int64_t nCards = std::int64_t(std::max(sheet.GetDesign().layout.nColumns, 1)) *
                                std::max(sheet.GetDesign().layout.nLines, 0);
    if (nCards <= kMaxCompared) {
        // The highest threshold gives the full drawing and 0 the culled one; the threshold is
        // static, so 4096 is put back before any comparison.
        CCardSheet::SetCullThreshold(INT64_MAX);
        const std::vector<CRecord> full = Draw(sheet, rcClip, context);
        // Serial and title are copied now because the culled drawing runs on the same sheet and
        // may change them.
        const int nSerialFull = sheet.GetSerial();
        const QString strTitleFull = sheet.GetLastTitle();
        CCardSheet::SetCullThreshold(0);
        const std::vector<CRecord> culled = Draw(sheet, rcClip, context);
        CCardSheet::SetCullThreshold(4096);
        const QString strRect = QStringLiteral("\nclip %1 %2 %3 %4")
                                    .arg(rcClip.left)
                                    .arg(rcClip.top)
                                    .arg(rcClip.right)
                                    .arg(rcClip.bottom);
        const std::vector<QByteArray> nearFull = Near(full, rcClip);
        const std::vector<QByteArray> nearCulled = Near(culled, rcClip);
        // Order and repeats count here, not just which records are present.
        if (nearFull != nearCulled) {
            QString strMissing;
            for (const QByteArray& line : nearFull) {
                // The search is by content, so a lost duplicate or a changed order names no
                // record; the two counts below still help then.
                if (std::find(nearCulled.begin(), nearCulled.end(), line) == nearCulled.end()) {
                    strMissing = "\nfirst record only the full drawing has: " + FuzzEscape(line);
                    break;
                }
            }
            FuzzFail("culling changed what shows on the surface",
                     context() + strRect + strMissing +
                         QStringLiteral("\nfull %1 records on the surface, culled %2")
                             .arg(nearFull.size())
                             .arg(nearCulled.size()));
        }
        // Compares the whole traces, so an extra record away from the surface is caught too.
        FuzzCheckWith(IsSubsequence(culled, full), "culling drew what the full drawing does not",
                      [&] { return context() + strRect; });
        FuzzCheckWith(sheet.GetSerial() == nSerialFull,
                      "culling moved the serial counter otherwise", [&] {
                          return context() + QStringLiteral("\nfull %1, culled %2")
                                                 .arg(nSerialFull)
                                                 .arg(sheet.GetSerial());
                      });
        FuzzCheckWith(sheet.GetLastTitle() == strTitleFull, "culling left another title", context);
    }

    sheet.SetSingleCard(true);
    Draw(sheet, kA4, context);
    sheet.SetSingleCard(false);

    CPrintInfo info;
    sheet.OnPreparePrinting(&info);
    const int nMaxPage = info.GetMaxPage();
    // At most three pages are printed, however many the profile asks for. With 5 pages these are
    // 1, 2 and 5; with 2 the second call is skipped, so no page is printed twice.
    Print(sheet, 1, std::min(nMaxPage, 2), context);
    if (nMaxPage > 2)
        Print(sheet, nMaxPage, nMaxPage, context);
    return 0;
}

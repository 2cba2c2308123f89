/*
 * Finds the characters of a merge list that cannot be printed and hands the cells holding them to
 * the list as problems. LeaveOutUnprintable runs the chain: Missing asks about the code points,
 * FindCells locates them and Problems describes the cells for LeaveOut.
 */
#include "view/MergeGlyphs.h"

#include "gdi/GlyphCoverage.h"

namespace MergeGlyphs {

std::vector<char32_t> Missing(const CMergeList& list) {
    // Each character the list holds is asked once.
    std::vector<char32_t> missing;
    for (const char32_t cp : list.GetCodePoints()) {
        if (!GlyphCoverage::CanPrint(QString::fromUcs4(&cp, 1)))
            missing.push_back(cp);
    }
    return missing;
}

std::vector<CMergeProblem> Problems(const CMergeList& list,
                                    const std::vector<std::pair<int, int>>& cells) {
    std::vector<CMergeProblem> problems;
    problems.reserve(cells.size());
    for (const auto& [nRow, nItem] : cells) {
        CMergeProblem problem;
        problem.eKind = CMergeProblem::NoGlyph;
        // Cells count rows from 0 and problems from 1: data row 0 is reported as row 1.
        problem.nRow = nRow + 1;
        problem.nColumn = list.GetItemColumn(nItem);
        problem.strDetail =
            GlyphCoverage::UnprintableClusters(list.GetItemText(nRow, nItem)).join(QString());
        problems.push_back(std::move(problem));
    }
    return problems;
}

void LeaveOutUnprintable(CMergeList* pList) {
    const std::vector<char32_t> missing = Missing(*pList);
    if (missing.empty())
        return;
    pList->LeaveOut(Problems(*pList, pList->FindCells(missing)));
}

} // namespace MergeGlyphs

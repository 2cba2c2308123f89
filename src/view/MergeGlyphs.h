// Characters of a merge list that no installed font draws: a card would show them as boxes, so
// their rows are left out wherever the list is used. The fonts answer on the GUI thread only.
#pragma once

#include "settings/MergeList.h"

#include <utility>
#include <vector>

namespace MergeGlyphs {

// The list's code points that print without a glyph, ascending.
std::vector<char32_t> Missing(const CMergeList& list);

// One NoGlyph problem for each (row, item index) cell, as CMergeList::FindCells gives them.
std::vector<CMergeProblem> Problems(const CMergeList& list,
                                    const std::vector<std::pair<int, int>>& cells);

// All of it at once: the rows with such characters left out of the list's job.
void LeaveOutUnprintable(CMergeList* pList);

} // namespace MergeGlyphs

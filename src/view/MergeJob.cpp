#include "view/MergeJob.h"

#include "settings/MergeList.h"

#include <algorithm>

CMergeJob::CMergeJob(const CMergeList& list) {
    const int nRows = list.GetRowCount();
    m_ends.reserve(size_t(nRows));
    std::int64_t nEnd = 0;
    for (int r = 0; r < nRows; ++r) {
        if (list.IsRowUsable(r) && list.IsRowSelected(r))
            nEnd += list.GetCopies(r);
        m_ends.push_back(nEnd);
    }
}

int CMergeJob::RowOfCard(std::int64_t nCard) const {
    if (nCard < 0 || nCard >= GetCardCount())
        return -1;
    // The first row whose cards end after nCard; rows without cards end where the one before did.
    return int(std::upper_bound(m_ends.begin(), m_ends.end(), nCard) - m_ends.begin());
}

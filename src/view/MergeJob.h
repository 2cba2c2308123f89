// The cards of a merge list's job, in order: each ticked, usable row as many times as its
// copies. Held as one running total per row, so a job of any number of cards costs the same.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class CMergeList;

class CMergeJob {
public:
    CMergeJob() = default;
    // The job as the list's rows and ticks stand now.
    explicit CMergeJob(const CMergeList& list);

    std::int64_t GetCardCount() const { return m_ends.empty() ? 0 : std::int64_t(m_ends.back()); }
    // The row card nCard (from 0) shows; -1 past the last card.
    int RowOfCard(std::int64_t nCard) const;
    // The job's cards of the rows before nRow.
    std::int64_t CardsBefore(int nRow) const {
        return nRow > 0 && !m_ends.empty()
                   ? m_ends[size_t(std::min<std::int64_t>(nRow, std::int64_t(m_ends.size()))) - 1]
                   : 0;
    }

private:
    // After row r, m_ends[r] cards of the job are placed.
    std::vector<std::int64_t> m_ends;
};

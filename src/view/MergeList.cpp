/*
 * Turns a CSV file into the ordered list of cards for a print job. Load decodes the bytes, lets
 * libcsv collect records through two callbacks, maps the header's cells to card items and then
 * checks each data row. A problem with the whole file ends the load, while a problem in a row only
 * marks that row unusable. The per-row vectors run in parallel, so one row index serves texts,
 * copies, usable and selected flags alike, and CardRows combines them into the job.
 */
#include "view/MergeList.h"

#include "settings/Cp932.h"
#include "settings/ProfileText.h"
#include "view/CardItems.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <csv.h>

namespace {

const QString kCopies = QStringLiteral("枚数");
constexpr int kMaxCopies = 1000;

// The records libcsv hands over, cell by cell.
struct CCsvRecords {
    std::vector<QStringList> records;
    QStringList current;
    bool bOpen = false;
};

// The cell arrives as a pointer with a length, in UTF-8 because Load parses a UTF-8 copy of the
// text.
void OnCell(void* pData, size_t nLength, void* pContext) {
    auto* pRecords = static_cast<CCsvRecords*>(pContext);
    pRecords->current.append(
        QString::fromUtf8(static_cast<const char*>(pData), qsizetype(nLength)));
    pRecords->bOpen = true;
}

void OnRecordEnd(int, void* pContext) {
    auto* pRecords = static_cast<CCsvRecords*>(pContext);
    pRecords->records.push_back(std::move(pRecords->current));
    // A moved-from list has no promised content, so it is cleared before the next record's cells
    // are appended.
    pRecords->current.clear();
    pRecords->bOpen = false;
}

// RFC 4180 keeps the blanks around a cell.
int NoSpace(unsigned char) {
    return 0;
}

bool DecodeText(const QByteArray& bytes, QString* pText) {
    static const QByteArray s_bom("\xEF\xBB\xBF");
    // A byte-order mark settles the encoding: if the rest is not valid UTF-8 the load fails,
    // without a try at CP932.
    if (bytes.startsWith(s_bom)) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        *pText = decoder(bytes.mid(s_bom.size()));
        return !decoder.hasError();
    }
    // UTF-8 goes first because its strict byte patterns reject most CP932 text, whereas CP932 can
    // accept UTF-8 bytes as wrong characters.
    QStringDecoder decoder(QStringDecoder::Utf8);
    *pText = decoder(bytes);
    if (!decoder.hasError())
        return true;
    bool bOk = false;
    *pText = Cp932::Decode(bytes, &bOk);
    return bOk;
}

// A whole number from 0 to 1,000 in ASCII digits; an empty cell is one copy.
bool ParseCopies(const QString& strText, int* pnCopies) {
    const QString str = strText.trimmed();
    if (str.isEmpty()) {
        *pnCopies = 1;
        return true;
    }
    // Four characters are enough for 1000 and keep the sum below far from overflow. Leading zeros
    // count too: "0012" gives 12, but "00001" is refused.
    if (str.size() > 4)
        return false;
    int n = 0;
    for (const QChar ch : str) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
        n = n * 10 + (ch.unicode() - '0');
    }
    if (n > kMaxCopies)
        return false;
    *pnCopies = n;
    return true;
}

} // namespace

bool CMergeList::Load(const QString& strPath) {
    *this = CMergeList();
    m_strPath = strPath;
    // Used only before any row is stored, so a failed load leaves the path, one problem at row 0
    // and column 0, and no rows.
    auto fail = [&](CMergeProblem::EKind eKind, const QString& strDetail) {
        m_problems.push_back({eKind, 0, 0, strDetail});
        return false;
    };

    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(CMergeProblem::CannotRead, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(CMergeProblem::CannotRead, file.errorString());
    QString strText;
    if (!DecodeText(bytes, &strText))
        return fail(CMergeProblem::NotCsv, QStringLiteral("not UTF-8 or CP932 text"));

    // Parsed as UTF-8 whatever the file's encoding: commas and quotes are ASCII there.
    const QByteArray utf8 = strText.toUtf8();
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        return fail(CMergeProblem::NotCsv, QStringLiteral("out of memory"));
    csv_set_space_func(&parser, NoSpace);
    CCsvRecords records;
    const size_t nParsed =
        csv_parse(&parser, utf8.constData(), size_t(utf8.size()), OnCell, OnRecordEnd, &records);
    // csv_fini hands over a last record that has no line end, and in strict mode fails on a quote
    // left open.
    const bool bParsed =
        nParsed == size_t(utf8.size()) && csv_fini(&parser, OnCell, OnRecordEnd, &records) == 0;
    const QString strError = QString::fromUtf8(csv_strerror(csv_error(&parser)));
    csv_free(&parser);
    if (!bParsed)
        return fail(CMergeProblem::NotCsv, strError);
    if (records.records.empty())
        return fail(CMergeProblem::NotCsv, QStringLiteral("no header"));

    const QStringList& header = records.records.front();
    const auto& names = ItemNames();
    for (int c = 0; c < header.size(); ++c) {
        const QString& strName = header[c];
        // Names must match exactly. Only the first such column gives the copies; a later one is
        // passed over without a problem.
        if (strName == kCopies) {
            if (m_nCopiesColumn < 0)
                m_nCopiesColumn = c;
            continue;
        }
        if (std::find(names.begin(), names.end(), strName) == names.end()) {
            m_problems.push_back({CMergeProblem::UnknownHeader, 0, c + 1, strName});
            continue;
        }
        // The first column of an item is the one used.
        if (!m_columnOf.contains(strName)) {
            m_items.append(strName);
            m_columnOf.insert(strName, c);
        }
    }

    // The header is record 0, so data row r is record r + 1. A file with only a header loads
    // successfully with no rows.
    const int nRows = int(records.records.size()) - 1;
    m_rows.reserve(size_t(nRows));
    // The preset 1 stays where there is no copies column, or where a short row ends before it.
    m_copies.assign(size_t(nRows), 1);
    m_usable.assign(size_t(nRows), true);
    for (int r = 0; r < nRows; ++r) {
        QStringList& cells = records.records[size_t(r) + 1];
        auto problem = [&](CMergeProblem::EKind eKind, int nColumn, const QString& strDetail) {
            m_problems.push_back({eKind, r + 1, nColumn, strDetail});
            m_usable[size_t(r)] = false;
        };
        // The column reported is the first surplus one: under a header of 5 cells, a row of 7
        // gives column 6.
        if (cells.size() > header.size())
            problem(CMergeProblem::TooManyCells, int(header.size()) + 1, QString());
        // Surplus cells are not checked further, but cells under an unknown header are, and can
        // make the row unusable.
        for (int c = 0; c < std::min(cells.size(), header.size()); ++c) {
            const QString& strCell = cells[c];
            if (c == m_nCopiesColumn) {
                if (!ParseCopies(strCell, &m_copies[size_t(r)]))
                    problem(CMergeProblem::BadCopies, c + 1, strCell);
                continue;
            }
            if (strCell.contains(QLatin1Char('\n')) || strCell.contains(QLatin1Char('\r')))
                problem(CMergeProblem::LineBreak, c + 1, QString());
            else if (Cp932::ByteLength(strCell) > kMaxProfileValueBytes)
                problem(CMergeProblem::TooLong, c + 1, QString());
        }
        // The move empties the record, so it comes after the last check that reads its cells.
        m_rows.push_back(std::move(cells));
    }
    m_selected = m_usable;
    return true;
}

int CMergeList::GetRowCount() const {
    return int(m_rows.size());
}

QStringList CMergeList::GetItems() const {
    return m_items;
}

QString CMergeList::GetText(int nRow, const QString& strItem, bool* pbHas) const {
    const auto it = m_columnOf.constFind(strItem);
    // An index outside the rows also counts as not having the item.
    const bool bHas = it != m_columnOf.constEnd() && nRow >= 0 && nRow < GetRowCount();
    if (pbHas)
        *pbHas = bHas;
    if (!bHas)
        return QString();
    // A short row leaves its last cells empty.
    return m_rows[size_t(nRow)].value(it.value());
}

int CMergeList::GetCopies(int nRow) const {
    return nRow >= 0 && nRow < GetRowCount() ? m_copies[size_t(nRow)] : 0;
}

bool CMergeList::IsRowUsable(int nRow) const {
    return nRow >= 0 && nRow < GetRowCount() && m_usable[size_t(nRow)];
}

void CMergeList::SetRowSelected(int nRow, bool bSelected) {
    if (nRow >= 0 && nRow < GetRowCount())
        m_selected[size_t(nRow)] = bSelected;
}

bool CMergeList::IsRowSelected(int nRow) const {
    return nRow >= 0 && nRow < GetRowCount() && m_selected[size_t(nRow)];
}

const std::vector<CMergeProblem>& CMergeList::GetProblems() const {
    return m_problems;
}

std::vector<int> CMergeList::CardRows() const {
    std::vector<int> cards;
    for (int r = 0; r < GetRowCount(); ++r) {
        // Both flags are asked because SetRowSelected can tick an unusable row. With copies 2, 0
        // and 1 on three ticked, usable rows the result is 0, 0, 2: zero copies drop a row without
        // a problem.
        if (IsRowUsable(r) && IsRowSelected(r))
            cards.insert(cards.end(), size_t(m_copies[size_t(r)]), r);
    }
    return cards;
}

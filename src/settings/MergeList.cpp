/*
 * Reads a CSV merge list into one packed byte buffer and answers questions about its rows.
 * LoadFile feeds each chunk to the UTF-8 check and to the record parser, settles the encoding once
 * everything is read, and lets Analyse match the header to items and judge the rows. Cells stay in
 * the file's encoding, each behind its length, and are decoded when asked for. Record 0 is the
 * header, so row r, counted from 0, is record r + 1, while problems count rows from 1. The card
 * count covers the copies of rows that are both usable and selected, and each change to either
 * mark must keep it so.
 */
#include "settings/MergeList.h"

#include "settings/Cp932.h"
#include "settings/ItemNames.h"
#include "settings/ProfileText.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kCopies = QStringLiteral("枚数");
constexpr int kMaxCopies = 1000;
constexpr size_t kChunkBytes = size_t(1) << 20;

// Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
// The loop runs at least once, so an empty cell still has its length byte 0.
void AppendVarint(QByteArray* pOut, size_t n) {
    do {
        const unsigned char c = (n & 0x7F) | (n > 0x7F ? 0x80 : 0);
        pOut->append(char(c));
        n >>= 7;
    } while (n);
}

// Returns the place after the length, which is the cell's first byte. No end is checked: p must
// stand on a length written by AppendVarint.
const char* ReadVarint(const char* p, int* pn) {
    unsigned n = 0;
    int nShift = 0;
    unsigned char c;
    do {
        c = static_cast<unsigned char>(*p++);
        n |= unsigned(c & 0x7F) << nShift;
        nShift += 7;
    } while (c & 0x80);
    *pn = int(n);
    return p;
}

// Well-formed UTF-8 read in pieces (RFC 3629: no overlong forms, no surrogates, up to
// U+10FFFF); code points are handed to fn.
class CUtf8Check {
public:
    // The state lasts from call to call, so a sequence cut by the end of a chunk goes on in the
    // next. After the first bad byte the rest is ignored.
    void Feed(const char* pData, size_t nLength) {
        for (size_t i = 0; i < nLength && m_bOk; ++i)
            Byte(static_cast<unsigned char>(pData[i]));
    }
    // To be asked after the last Feed: a text that stops inside a sequence is not well-formed
    // either.
    bool IsOk() const { return m_bOk && m_nNeed == 0; }

private:
    void Byte(unsigned char c) {
        if (m_nNeed == 0) {
            if (c < 0x80)
                return;
            // C0 and C1 could only begin overlong forms, so they fall through to the error, as do
            // stray continuation bytes and F5 upwards.
            if (c >= 0xC2 && c <= 0xDF) {
                m_nNeed = 1;
                m_cp = c & 0x1F;
                m_cpMin = 0x80;
            } else if (c >= 0xE0 && c <= 0xEF) {
                m_nNeed = 2;
                m_cp = c & 0x0F;
                m_cpMin = 0x800;
            } else if (c >= 0xF0 && c <= 0xF4) {
                m_nNeed = 3;
                m_cp = c & 0x07;
                m_cpMin = 0x10000;
            } else {
                m_bOk = false;
            }
            return;
        }
        if ((c & 0xC0) != 0x80) {
            m_bOk = false;
            return;
        }
        m_cp = (m_cp << 6) | (c & 0x3F);
        // Some faults show only in the finished value: E0 80 80 gives 0, below the 0x800 that
        // three bytes are for, and ED A0 80 gives the surrogate D800.
        if (--m_nNeed == 0 &&
            (m_cp < m_cpMin || m_cp > 0x10FFFF || (m_cp >= 0xD800 && m_cp <= 0xDFFF)))
            m_bOk = false;
    }
    bool m_bOk = true;
    int m_nNeed = 0;
    char32_t m_cp = 0;
    char32_t m_cpMin = 0;
};

// Code points of well-formed UTF-8 bytes.
template <typename F> void ForEachUtf8(const char* p, int nLength, F fn) {
    // Reads the following bytes without checking, so p must hold whole sequences. Cells of a file
    // that passed CUtf8Check do, because they are cut at ASCII characters, which never occur
    // inside a sequence.
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    const auto* e = s + nLength;
    while (s < e) {
        const unsigned char c = *s;
        if (c < 0x80) {
            fn(char32_t(c));
            ++s;
        } else if (c < 0xE0) {
            fn(char32_t(((c & 0x1F) << 6) | (s[1] & 0x3F)));
            s += 2;
        } else if (c < 0xF0) {
            fn(char32_t(((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F)));
            s += 3;
        } else {
            fn(char32_t(((c & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) |
                        (s[3] & 0x3F)));
            s += 4;
        }
    }
}

// A whole number from 0 to 1,000 in ASCII digits; an empty cell is one copy.
bool ParseCopies(const QString& strText, int* pnCopies) {
    const QString str = strText.trimmed();
    if (str.isEmpty()) {
        *pnCopies = 1;
        return true;
    }
    // Four characters are enough for 1000 and keep the sum far from overflow. Leading zeros count:
    // "0012" is 12, but "00012" is refused.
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

CMergeProblem::EFileKind KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return CMergeProblem::Directory;
    if (S_ISFIFO(mode))
        return CMergeProblem::Fifo;
    if (S_ISCHR(mode))
        return CMergeProblem::CharDevice;
    if (S_ISBLK(mode))
        return CMergeProblem::BlockDevice;
    if (S_ISSOCK(mode))
        return CMergeProblem::Socket;
    return CMergeProblem::OtherKind;
}

// Closes the descriptor on every way out of LoadFile, the early failures included; -1 means that
// nothing was opened.
struct CFd {
    int nFd = -1;
    ~CFd() {
        if (nFd >= 0)
            ::close(nFd);
    }
};

} // namespace

// Splits the file into records and cells (RFC 4180: blanks kept, CR, LF or CRLF ends a
// record, empty lines are skipped) and stores them cell by cell. A quoting fault is noted with
// its record and column and the reading goes on, so that the other records still count.
struct CMergeParser {
    // nRecord counts from 0 with the header as 0, nColumn from 1. The list holds at most one fault
    // for a record, in the order of the records, and both LoadFile and Analyse rely on that order.
    struct CFault {
        int nRecord;
        int nColumn;
        CMergeProblem::EKind eKind;
    };
    // The state outlives a call of Feed, so a chunk may end anywhere, even between two quotes.
    // QuoteInQuoted means that the quote just seen either closes the cell or is the first of a
    // doubled pair; the next character decides.
    enum EState { RowNotBegun, CellStart, Unquoted, Quoted, QuoteInQuoted };

    CMergeList* pList = nullptr;
    bool bTooMany = false;
    std::vector<CFault> faults;

    // The line a,"b""c" gives the cells a and b"c: the comma ends the first, the doubled quote
    // leaves one quote in the second, and the line break ends both cell and record.
    void Feed(const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const char c = p[i];
            switch (m_eState) {
            case RowNotBegun:
                // Skipping line breaks here drops empty lines and also the LF of a CRLF, whose CR
                // has already ended the record.
                if (c == '\r' || c == '\n')
                    break;
                m_eState = CellStart;
                // The character that begins a row also begins its first cell.
                [[fallthrough]];
            case CellStart:
                if (c == '"') {
                    m_eState = Quoted;
                    m_nQuoteColumn = m_nColumn + 1;
                } else if (!Separator(c)) {
                    // The run of plain characters is taken at once, from this one.
                    m_eState = Unquoted;
                    // At i = 0 this wraps round, and the loop's ++i brings it back to 0, which
                    // unsigned arithmetic allows.
                    --i;
                }
                break;
            case Unquoted: {
                size_t j = i;
                while (j < n && p[j] != ',' && p[j] != '\r' && p[j] != '\n' && p[j] != '"')
                    ++j;
                m_cell.append(p + i, qsizetype(j - i));
                i = j;
                // The chunk ended inside the cell: the state stays Unquoted and the next chunk
                // appends to the same m_cell.
                if (i == n)
                    break;
                if (p[i] == '"') {
                    Fault(CMergeProblem::StrayQuote);
                    m_cell.append('"');
                } else {
                    Separator(p[i]);
                }
                break;
            }
            case Quoted: {
                // Inside quotes only another quote has a meaning, so commas and line breaks become
                // part of the cell.
                const void* pQuote = std::memchr(p + i, '"', n - i);
                const size_t j = pQuote ? size_t(static_cast<const char*>(pQuote) - p) : n;
                m_cell.append(p + i, qsizetype(j - i));
                i = j;
                if (i < n)
                    m_eState = QuoteInQuoted;
                break;
            }
            case QuoteInQuoted:
                if (c == '"') {
                    m_cell.append('"');
                    m_eState = Quoted;
                } else if (!Separator(c)) {
                    // Text after a closing quote is kept and the cell goes on as a plain one, so
                    // the columns that follow still line up.
                    Fault(CMergeProblem::StrayQuote);
                    m_cell.append(c);
                    m_eState = Unquoted;
                }
                break;
            }
        }
    }

    // At the end of the file.
    void Finish() {
        // Must run once after the last Feed, since a last line without a line break is still
        // waiting in m_cell.
        switch (m_eState) {
        case RowNotBegun:
            return;
        case Quoted: {
            // The rest of the file is inside the cell: the record goes, and so does its
            // other fault.
            if (m_nColumn > 0) {
                // EndCell enters the record's start with its first cell, so only when m_nColumn is
                // above 0 does the last start belong to this record. Otherwise it would be the
                // previous record that is cut off.
                pList->m_cells.truncate(qsizetype(pList->m_recordStart.back()));
                pList->m_recordStart.pop_back();
            }
            if (!faults.empty() && faults.back().nRecord == m_nRecord)
                faults.pop_back();
            faults.push_back({m_nRecord, m_nQuoteColumn, CMergeProblem::OpenQuote});
            return;
        }
        // A file that ends right after a comma is in CellStart and gets its last, empty cell here.
        case CellStart:
        case Unquoted:
        case QuoteInQuoted:
            EndCell();
            EndRecord();
            return;
        }
    }

private:
    // Ends the cell at a comma or the record at a line break; false for any other character.
    bool Separator(char c) {
        if (c == ',') {
            EndCell();
            m_eState = CellStart;
            return true;
        }
        if (c == '\r' || c == '\n') {
            EndCell();
            EndRecord();
            m_eState = RowNotBegun;
            return true;
        }
        return false;
    }
    void EndCell() {
        // The offset is taken before the first cell is appended, so it points at that cell's
        // length.
        if (m_nColumn == 0)
            pList->m_recordStart.push_back(std::uint32_t(pList->m_cells.size()));
        AppendVarint(&pList->m_cells, size_t(m_cell.size()));
        pList->m_cells.append(m_cell);
        m_cell.clear();
        ++m_nColumn;
        // A file that grows while it is read could pass what the offsets hold.
        if (pList->m_cells.size() > qsizetype(UINT32_MAX / 2))
            bTooMany = true;
    }
    void EndRecord() {
        ++m_nRecord;
        m_nColumn = 0;
        m_bFault = false;
    }
    // The first fault of a record is the one reported.
    void Fault(CMergeProblem::EKind eKind) {
        // m_nColumn counts the cells already ended, so the one being read is m_nColumn + 1.
        if (!m_bFault)
            faults.push_back({m_nRecord, m_nColumn + 1, eKind});
        m_bFault = true;
    }

    EState m_eState = RowNotBegun;
    QByteArray m_cell;
    int m_nRecord = 0;
    int m_nColumn = 0;
    int m_nQuoteColumn = 0;
    bool m_bFault = false;
};

// Everything read so far is dropped, so a failed list has no rows, and the path is carried over
// the reset. It returns false so that a caller can fail and return in one statement.
bool CMergeList::Fail(CMergeProblem problem) {
    const QString strPath = m_strPath;
    *this = CMergeList();
    m_strPath = strPath;
    AddProblem(std::move(problem));
    return false;
}

// The count goes on after the list is full, so it may be larger than the number of problems kept.
void CMergeList::AddProblem(CMergeProblem problem) {
    ++m_nProblems;
    if (m_problems.size() < size_t(kMaxProblems))
        m_problems.push_back(std::move(problem));
}

bool CMergeList::Load(const QString& strPath) {
    const bool bOk = LoadFile(QFile::encodeName(strPath));
    // LoadFile has set the path by decoding the encoded name; the caller's own text replaces it,
    // after a failure too.
    m_strPath = strPath;
    return bOk;
}

bool CMergeList::LoadFile(const QByteArray& path, CMergeProgress* pProgress) {
    *this = CMergeList();
    m_strPath = QFile::decodeName(path);
    auto problem = [](CMergeProblem::EKind eKind, const QString& strDetail = QString()) {
        CMergeProblem p;
        p.eKind = eKind;
        p.strDetail = strDetail;
        return p;
    };
    auto errnoText = [](int nErr) { return QString::fromLocal8Bit(std::strerror(nErr)); };

    // Non-blocking: a FIFO nobody writes must not hang the open; fstat then tells what it is.
    CFd fd;
    fd.nFd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd.nFd < 0) {
        // Kept at once, because the stat below may overwrite errno.
        const int nErr = errno;
        // A socket cannot be opened at all: say what it is rather than "no such device".
        struct stat stPath;
        if (::stat(path.constData(), &stPath) == 0 && !S_ISREG(stPath.st_mode)) {
            CMergeProblem p = problem(CMergeProblem::NotAFile);
            p.eFile = KindOf(stPath.st_mode);
            return Fail(p);
        }
        return Fail(problem(CMergeProblem::CannotRead, errnoText(nErr)));
    }
    // Asks the open descriptor rather than the path, so the answer is about the very file that is
    // read, even if the path is replaced meanwhile.
    struct stat st;
    if (::fstat(fd.nFd, &st) != 0)
        return Fail(problem(CMergeProblem::CannotRead, errnoText(errno)));
    if (!S_ISREG(st.st_mode)) {
        CMergeProblem p = problem(CMergeProblem::NotAFile);
        p.eFile = KindOf(st.st_mode);
        return Fail(p);
    }
    m_stamp.nDevice = std::uint64_t(st.st_dev);
    m_stamp.nInode = std::uint64_t(st.st_ino);
    m_stamp.nSize = std::int64_t(st.st_size);
    m_stamp.nModifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    auto tooBig = [&](std::int64_t nSize) {
        CMergeProblem p = problem(CMergeProblem::TooBig);
        p.nSize = nSize;
        return Fail(p);
    };
    if (st.st_size > kMaxFileBytes)
        return tooBig(st.st_size);
    if (pProgress)
        pProgress->nTotal = st.st_size;

    CMergeParser records;
    records.pList = this;
    // A cell takes at most one byte more than the separator it lost, or than 128 of its bytes.
    m_cells.reserve(qsizetype(st.st_size + st.st_size / 64 + 16));

    CUtf8Check utf8;
    std::vector<char> chunk(kChunkBytes);
    std::int64_t nRead = 0;
    bool bFirst = true;
    bool bBom = false;
    for (;;) {
        // Asked once for each chunk of up to 1 MiB, so a cancel takes effect after the read in
        // progress.
        if (pProgress && pProgress->bCancel)
            return Fail(problem(CMergeProblem::Cancelled));
        const ssize_t n = ::read(fd.nFd, chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(problem(CMergeProblem::CannotRead, errnoText(errno)));
        }
        if (n == 0)
            break;
        nRead += n;
        // The file grew past the limit while it was read.
        if (nRead > kMaxFileBytes)
            return tooBig(nRead);
        if (pProgress)
            pProgress->nDone = nRead;
        const char* pData = chunk.data();
        size_t nLength = size_t(n);
        if (bFirst) {
            bFirst = false;
            // A byte-order mark split over two reads is not worth the care: reads of a regular
            // file return whole chunks.
            if (nLength >= 3 && std::memcmp(pData, "\xEF\xBB\xBF", 3) == 0) {
                // The mark is cut off so that it does not become part of the first column's name.
                // It also declares the text UTF-8, which rules out CP932 below.
                bBom = true;
                pData += 3;
                nLength -= 3;
            }
        }
        utf8.Feed(pData, nLength);
        // The encoding is not yet known here, and need not be: the second byte of a CP932
        // character is 0x40 or above, so like a UTF-8 sequence it never looks like a comma, a
        // quote or a line break.
        records.Feed(pData, nLength);
        if (records.bTooMany)
            return tooBig(nRead);
    }
    records.Finish();
    if (!utf8.IsOk()) {
        if (bBom)
            return Fail(problem(CMergeProblem::NotCsv, QStringLiteral("not UTF-8 text")));
        // Only assumed at this point; Analyse tests the cells and fails the file if one is not
        // CP932. Text that is valid UTF-8 is never tried as CP932.
        m_bCp932 = true;
    }
    // A header that cannot be read names no column for sure.
    if (!records.faults.empty() && records.faults.front().nRecord == 0) {
        CMergeProblem p = problem(records.faults.front().eKind);
        p.nColumn = records.faults.front().nColumn;
        return Fail(p);
    }
    // The file was empty or held nothing but line breaks.
    if (m_recordStart.empty())
        return Fail(problem(CMergeProblem::NotCsv, QStringLiteral("no header")));
    m_faults.reserve(records.faults.size());
    for (const CMergeParser::CFault& fault : records.faults) {
        CMergeProblem p = problem(fault.eKind);
        // With the header as record 0, the record's number is already the row's number counted
        // from 1.
        p.nRow = fault.nRecord;
        p.nColumn = fault.nColumn;
        m_faults.push_back(std::move(p));
    }
    // A closing entry, so that record i always runs from entry i to entry i + 1, the last one too.
    // It must be there before Analyse or CellBytes runs.
    m_recordStart.push_back(std::uint32_t(m_cells.size()));
    m_cells.squeeze();
    return Analyse(pProgress ? &pProgress->bCancel : nullptr);
}

// Walks the record from its start, since cells have no offsets of their own. False means the
// record has fewer cells. The pointer leads into m_cells, so it lasts only while that is
// unchanged, and nRecord must exist.
bool CMergeList::CellBytes(int nRecord, int nColumn, const char** ppData, int* pnLength) const {
    const char* p = m_cells.constData() + m_recordStart[size_t(nRecord)];
    const char* pEnd = m_cells.constData() + m_recordStart[size_t(nRecord) + 1];
    for (int c = 0;; ++c) {
        if (p >= pEnd)
            return false;
        int nLength = 0;
        p = ReadVarint(p, &nLength);
        if (c == nColumn) {
            *ppData = p;
            *pnLength = nLength;
            return true;
        }
        p += nLength;
    }
}

QString CMergeList::Decode(const char* pData, int nLength) const {
    if (!m_bCp932)
        return QString::fromUtf8(pData, nLength);
    // The bytes are wrapped, not copied, and have to outlive the call.
    return Cp932::Decode(QByteArray::fromRawData(pData, nLength));
}

// The header, the rows' problems and copies, and what the cells hold; false when the file is
// not text of either encoding.
bool CMergeList::Analyse(const std::atomic<bool>* pbCancel) {
    auto notText = [&] {
        CMergeProblem p;
        p.eKind = CMergeProblem::NotCsv;
        p.strDetail = QStringLiteral("not UTF-8 or CP932 text");
        return Fail(p);
    };
    // Every byte outside the cells is ASCII, which both encodings share: the file is CP932
    // when each cell is.
    auto validCp932 = [](const char* p, int n) {
        // Plain ASCII needs no trial decoding, which saves work on cells of numbers or Latin text.
        if (std::none_of(p, p + n, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return true;
        bool bOk = false;
        Cp932::Decode(QByteArray::fromRawData(p, n), &bOk);
        return bOk;
    };

    // One less than the entries, as the last is the closing one.
    const int nRecords = int(m_recordStart.size()) - 1;
    QStringList header;
    for (int c = 0;; ++c) {
        const char* p = nullptr;
        int n = 0;
        if (!CellBytes(0, c, &p, &n))
            break;
        if (m_bCp932 && !validCp932(p, n))
            return notText();
        header << Decode(p, n);
    }
    // An item of the cards' backs is named with the back's prefix ("裏:氏名1").
    auto isItem = [](const QString& strName) {
        return IsItemName(strName) || IsBackItemName(strName);
    };
    // Stays -1 for the copies column and for unknown headers.
    std::vector<int> itemOfColumn(size_t(header.size()), -1);
    for (int c = 0; c < header.size(); ++c) {
        const QString& strName = header[c];
        // indexOf finds the first column of that name, so an earlier hit means a repeat: the same
        // item in columns 2 and 5 is reported at 5 with 2 as the other. Unknown names may repeat.
        if (const int nFirst = int(header.indexOf(strName));
            nFirst < c && (strName == kCopies || isItem(strName))) {
            CMergeProblem p;
            p.eKind = CMergeProblem::TwoColumns;
            p.nColumn = c + 1;
            p.nOtherColumn = nFirst + 1;
            p.strDetail = strName;
            return Fail(p);
        }
        if (strName == kCopies) {
            m_nCopiesColumn = c;
            continue;
        }
        // An unknown header does not fail the file; the column is reported and gives no item.
        if (!isItem(strName)) {
            CMergeProblem p;
            p.eKind = CMergeProblem::UnknownHeader;
            p.nColumn = c + 1;
            p.strDetail = strName;
            AddProblem(std::move(p));
            continue;
        }
        // An item's index is its place in m_items, m_itemColumns and m_longest alike, so these
        // must grow together. The size before the append is the new index.
        m_itemOf.insert(strName, int(m_items.size()));
        m_items.append(strName);
        m_itemColumns.push_back(c);
        itemOfColumn[size_t(c)] = int(m_items.size()) - 1;
    }
    m_longest.assign(size_t(m_items.size()), 0);

    const int nRows = nRecords - 1;
    const int nHeader = int(header.size());
    // One copy holds for files without a copies column and for rows too short to reach it.
    m_copies.assign(size_t(nRows), 1);
    m_usable.assign(size_t(nRows), true);
    size_t nFault = 0;
    // One bit for each code point, 136 KiB whatever the file's size. U+3042 is bit 2 of word 0xC1.
    std::vector<std::uint64_t> seen(0x110000 / 64, 0);
    auto see = [&](char32_t cp) { seen[cp >> 6] |= std::uint64_t(1) << (cp & 63); };
    for (int r = 0; r < nRows; ++r) {
        if (pbCancel && (r & 0xFFFF) == 0 && *pbCancel) {
            CMergeProblem p;
            p.eKind = CMergeProblem::Cancelled;
            return Fail(p);
        }
        auto problem = [&](CMergeProblem::EKind eKind, int nColumn, const QString& strDetail) {
            CMergeProblem p;
            p.eKind = eKind;
            p.nRow = r + 1;
            p.nColumn = nColumn;
            p.strDetail = strDetail;
            AddProblem(std::move(p));
            m_usable[size_t(r)] = false;
        };
        // Faults come in row order, so one running index serves all rows, and a row's quoting
        // fault is listed before what is found in its cells.
        for (; nFault < m_faults.size() && m_faults[nFault].nRow == r + 1; ++nFault) {
            AddProblem(m_faults[nFault]);
            m_usable[size_t(r)] = false;
        }
        const char* p = m_cells.constData() + m_recordStart[size_t(r) + 1];
        // Row r is record r + 1 and ends where record r + 2 starts, which for the last row is the
        // closing entry.
        const char* pEnd = m_cells.constData() + m_recordStart[size_t(r) + 2];
        int nCells = 0;
        for (const char* q = p; q < pEnd; ++nCells) {
            int n = 0;
            q = ReadVarint(q, &n) + n;
        }
        if (nCells > nHeader)
            problem(CMergeProblem::TooManyCells, nHeader + 1, QString());
        for (int c = 0; p < pEnd; ++c) {
            int n = 0;
            p = ReadVarint(p, &n);
            const char* pCell = p;
            p += n;
            // Tested before surplus cells are skipped, because one bad cell anywhere means that
            // the file is not CP932.
            if (m_bCp932 && !validCp932(pCell, n))
                return notText();
            if (c >= nHeader)
                continue;
            if (c == m_nCopiesColumn) {
                int nCopies = 1;
                // A count that does not read leaves the row at one copy but unusable. A count of 0
                // is valid: the row stays usable and adds no card.
                if (ParseCopies(Decode(pCell, n), &nCopies))
                    m_copies[size_t(r)] = std::uint16_t(nCopies);
                else
                    problem(CMergeProblem::BadCopies, c + 1, Decode(pCell, n));
                continue;
            }
            if (std::memchr(pCell, '\n', size_t(n)) || std::memchr(pCell, '\r', size_t(n))) {
                problem(CMergeProblem::LineBreak, c + 1, QString());
            } else if (n > kMaxProfileValueBytes) {
                // CP932 never takes more bytes than UTF-8 for the same text.
                if (m_bCp932 || Cp932::ByteLength(Decode(pCell, n)) > kMaxProfileValueBytes)
                    problem(CMergeProblem::TooLong, c + 1, QString());
            }
            // Cells under an unknown header have been through the checks above, and can make their
            // row unusable, but are neither measured nor searched for characters.
            const int nItem = itemOfColumn[size_t(c)];
            if (nItem < 0)
                continue;
            int nUnits = 0;
            if (m_bCp932) {
                const QString str = Decode(pCell, n);
                nUnits = int(str.size());
                for (const char32_t cp : str.toUcs4())
                    see(cp);
            } else {
                ForEachUtf8(pCell, n, [&](char32_t cp) {
                    see(cp);
                    // Counts UTF-16 units as QString::size does, so that both encodings give the
                    // same length; a character from U+10000 up takes two.
                    nUnits += cp >= 0x10000 ? 2 : 1;
                });
            }
            m_longest[size_t(nItem)] = std::max(m_longest[size_t(nItem)], nUnits);
        }
    }
    // A quote that never closes, after the last row read.
    for (; nFault < m_faults.size(); ++nFault)
        AddProblem(m_faults[nFault]);
    m_faults.clear();
    m_faults.shrink_to_fit();
    // Reading the bits in order gives the code points sorted and without duplicates.
    for (char32_t cp = 0; cp < 0x110000; ++cp) {
        if (seen[cp >> 6] & (std::uint64_t(1) << (cp & 63)))
            m_codePoints.push_back(cp);
    }
    // Usable rows start out selected, so the first card count is simply the sum of their copies.
    m_selected = m_usable;
    for (int r = 0; r < nRows; ++r) {
        if (m_usable[size_t(r)])
            m_nCards += m_copies[size_t(r)];
    }
    return true;
}

int CMergeList::GetRowCount() const {
    return int(m_copies.size());
}

QStringList CMergeList::GetItems() const {
    return m_items;
}

QString CMergeList::GetItemText(int nRow, int nItem) const {
    if (nRow < 0 || nRow >= GetRowCount() || nItem < 0 || nItem >= int(m_itemColumns.size()))
        return QString();
    const char* p = nullptr;
    int n = 0;
    // A short row leaves its last cells empty.
    if (!CellBytes(nRow + 1, m_itemColumns[size_t(nItem)], &p, &n))
        return QString();
    return Decode(p, n);
}

QString CMergeList::GetText(int nRow, const QString& strItem, bool* pbHas) const {
    const auto it = m_itemOf.constFind(strItem);
    // True for a short row or an empty cell too, so a caller can tell an empty text from an item
    // the list does not have.
    const bool bHas = it != m_itemOf.constEnd() && nRow >= 0 && nRow < GetRowCount();
    if (pbHas)
        *pbHas = bHas;
    if (!bHas)
        return QString();
    return GetItemText(nRow, it.value());
}

int CMergeList::GetCopies(int nRow) const {
    return nRow >= 0 && nRow < GetRowCount() ? m_copies[size_t(nRow)] : 0;
}

bool CMergeList::IsRowUsable(int nRow) const {
    return nRow >= 0 && nRow < GetRowCount() && m_usable[size_t(nRow)];
}

void CMergeList::SetRowSelected(int nRow, bool bSelected) {
    // Leaving when nothing changes keeps the copies from being counted twice.
    if (nRow < 0 || nRow >= GetRowCount() || m_selected[size_t(nRow)] == bSelected)
        return;
    m_selected[size_t(nRow)] = bSelected;
    // A row that is not usable takes the mark but never counts towards the cards.
    if (m_usable[size_t(nRow)])
        m_nCards += bSelected ? m_copies[size_t(nRow)] : -std::int64_t(m_copies[size_t(nRow)]);
}

bool CMergeList::IsRowSelected(int nRow) const {
    return nRow >= 0 && nRow < GetRowCount() && m_selected[size_t(nRow)];
}

void CMergeList::LeaveOut(std::vector<CMergeProblem> problems) {
    if (problems.empty())
        return;
    for (CMergeProblem& problem : problems) {
        const int nRow = problem.nRow - 1;
        if (nRow < 0 || nRow >= GetRowCount())
            continue;
        // Deselected while still usable: the other way round, SetRowSelected would not take the
        // row's copies off the card count.
        SetRowSelected(nRow, false);
        m_usable[size_t(nRow)] = false;
        AddProblem(std::move(problem));
    }
    // Each row's problems together, the file's own first within a row.
    std::stable_sort(
        m_problems.begin(), m_problems.end(),
        [](const CMergeProblem& a, const CMergeProblem& b) { return a.nRow < b.nRow; });
}

// Counted from 1 as in the problems; 0 means that there is no such item.
int CMergeList::GetItemColumn(int nItem) const {
    return nItem >= 0 && nItem < int(m_itemColumns.size()) ? m_itemColumns[size_t(nItem)] + 1 : 0;
}

const std::vector<CMergeProblem>& CMergeList::GetProblems() const {
    return m_problems;
}

// In UTF-16 units over all rows, the unusable and deselected ones included.
int CMergeList::GetLongestText(const QString& strItem) const {
    const auto it = m_itemOf.constFind(strItem);
    return it == m_itemOf.constEnd() ? 0 : m_longest[size_t(it.value())];
}

// codePoints must be sorted, as the binary search needs. Each pair is a row and an item index,
// both from 0, given once however many characters match. After a cancel, what was found so far is
// returned.
std::vector<std::pair<int, int>> CMergeList::FindCells(const std::vector<char32_t>& codePoints,
                                                       const std::atomic<bool>* pbCancel) const {
    std::vector<std::pair<int, int>> found;
    if (codePoints.empty())
        return found;
    auto wanted = [&](char32_t cp) {
        return std::binary_search(codePoints.begin(), codePoints.end(), cp);
    };
    for (int r = 0; r < GetRowCount(); ++r) {
        if (pbCancel && (r & 0xFFFF) == 0 && *pbCancel)
            break;
        for (int nItem = 0; nItem < int(m_itemColumns.size()); ++nItem) {
            const char* p = nullptr;
            int n = 0;
            if (!CellBytes(r + 1, m_itemColumns[size_t(nItem)], &p, &n))
                continue;
            bool bFound = false;
            if (m_bCp932) {
                for (const char32_t cp : Decode(p, n).toUcs4())
                    bFound = bFound || wanted(cp);
            } else {
                ForEachUtf8(p, n, [&](char32_t cp) { bFound = bFound || wanted(cp); });
            }
            if (bFound)
                found.emplace_back(r, nItem);
        }
    }
    return found;
}

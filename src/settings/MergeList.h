// A list of people for one sheet of many people's cards: a CSV file whose header names card items
// by their profile names (氏名1, 肩書き1, 電話 …), the items of the cards' backs with the
// prefix "裏:" (裏:氏名1), and an optional 枚数 column (copies of that person's card). Each data
// row is one person.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

// What is wrong with the file, a row or a cell. Rows and columns count from 1; row 0 is the
// header (or the file as a whole), column 0 the whole row.
struct CMergeProblem {
    enum EKind {
        CannotRead,    // missing or unreadable file (strDetail: the system's reason)
        NotCsv,        // not parseable as CSV, or no header
        UnknownHeader, // a header cell that names no card item (strDetail: the name)
        TooManyCells,  // a row with more cells than the header
        LineBreak,     // a cell with a line break
        TooLong,       // a cell longer than 259 bytes of CP932
        NoGlyph,       // a cell with a character no installed font draws (strDetail: it)
        BadCopies,     // 枚数 not a whole number from 0 to 1,000 (strDetail: the text)
        NotAFile,      // a directory, FIFO, device or socket (eFile says which)
        TooBig,        // larger than CMergeList::kMaxFileBytes (nSize: its size, at least)
        Cancelled,     // the load was stopped
        StrayQuote,    // a quote inside a cell that does not start with one, or after its end
        OpenQuote,     // a quote that never closes: nothing from its row on can be read
        TwoColumns,    // the header names an item twice (strDetail; nOtherColumn: the first)
    };
    enum EFileKind { Directory, Fifo, CharDevice, BlockDevice, Socket, OtherKind };
    EKind eKind = NotCsv;
    int nRow = 0;
    int nColumn = 0;
    QString strDetail;
    EFileKind eFile = OtherKind;
    std::int64_t nSize = 0;
    int nOtherColumn = 0;
};

// How far a load on another thread has come, and the way to stop it.
struct CMergeProgress {
    std::atomic<std::int64_t> nDone{0};  // bytes read
    std::atomic<std::int64_t> nTotal{0}; // the file's size
    std::atomic<bool> bCancel{false};
};

// Which file a list was read from, as it stood: a file changed since has other rows.
struct CMergeStamp {
    std::uint64_t nDevice = 0;
    std::uint64_t nInode = 0;
    std::int64_t nSize = -1;
    std::int64_t nModifiedNs = 0;
    bool operator==(const CMergeStamp&) const = default;
};

class CMergeList {
public:
    // 160 MiB: a million people at about 160 bytes each. The list is held in memory at about
    // its own size.
    static constexpr std::int64_t kMaxFileBytes = std::int64_t(160) << 20;
    // Problems kept one by one; the rest are only counted.
    static constexpr int kMaxProblems = 100000;

    // Reads the file (UTF-8 with or without a byte-order mark, or CP932; RFC 4180). False when
    // nothing can be used (file unreadable, not a regular file, too big, not CSV, a quoting
    // fault in the header, an item or 枚数 named twice, cancelled); the problems say why. A
    // header that names a column twice is refused: either one could be meant. A quoting fault
    // in a row leaves
    // that row out; a quote that never closes, the rows from its own on. Rows with a problem are
    // left out of the job; the others still print. The path is taken as its bytes; what is not a
    // regular file is refused without blocking, and the file is read in pieces. pProgress, when
    // given, is updated as it reads and stops the load when its bCancel is set.
    bool LoadFile(const QByteArray& path, CMergeProgress* pProgress = nullptr);
    bool Load(const QString& strPath);
    QString GetPath() const { return m_strPath; }
    const CMergeStamp& GetStamp() const { return m_stamp; }

    // Data rows, from 0 in the accessors below (a problem's row nRow is row nRow - 1 here).
    int GetRowCount() const;
    // The card items the header names, in column order.
    QStringList GetItems() const;
    // The row's text for a card item; *pbHas false when the header does not name the item (the
    // title's own text is then used). An empty cell is an empty text: nothing is drawn.
    QString GetText(int nRow, const QString& strItem, bool* pbHas) const;
    // The text of GetItems()[nItem].
    QString GetItemText(int nRow, int nItem) const;
    // Copies of the row's card (1 without a 枚数 column or with an empty 枚数 cell).
    int GetCopies(int nRow) const;
    // A row without problems; only those print.
    bool IsRowUsable(int nRow) const;
    // Rows the user ticked (all usable rows at first).
    void SetRowSelected(int nRow, bool bSelected);
    bool IsRowSelected(int nRow) const;
    // The cards of the ticked usable rows, kept up to date as rows are ticked.
    std::int64_t GetCardCount() const { return m_nCards; }
    // The first kMaxProblems problems; GetProblemCount counts all of them.
    const std::vector<CMergeProblem>& GetProblems() const;
    std::int64_t GetProblemCount() const { return m_nProblems; }

    // Leaves the problems' rows out of the job (unticked, never printable again) and lists the
    // problems with the list's own, in row order. For what the list cannot see itself, such as
    // characters no font draws.
    void LeaveOut(std::vector<CMergeProblem> problems);
    // The file's column (from 1) of GetItems()[nItem]; 0 for no such item.
    int GetItemColumn(int nItem) const;

    // Every code point of the items' cells, each once, ascending.
    const std::vector<char32_t>& GetCodePoints() const { return m_codePoints; }
    // The length in UTF-16 units of the item's longest cell; 0 when the header does not name it.
    int GetLongestText(const QString& strItem) const;
    // The (row, item index) of each item cell that holds one of the code points (ascending),
    // in row order. Stops early, with what it found, when *pbCancel turns true.
    std::vector<std::pair<int, int>> FindCells(const std::vector<char32_t>& codePoints,
                                               const std::atomic<bool>* pbCancel = nullptr) const;

private:
    friend struct CMergeParser;
    bool Fail(CMergeProblem problem);
    void AddProblem(CMergeProblem problem);
    bool Analyse(const std::atomic<bool>* pbCancel);
    // Cell nColumn of stored record nRecord (0: the header) as bytes; false past its last cell.
    bool CellBytes(int nRecord, int nColumn, const char** ppData, int* pnLength) const;
    QString Decode(const char* pData, int nLength) const;

    QString m_strPath;
    CMergeStamp m_stamp;
    bool m_bCp932 = false;
    // Every record's cells, each as a varint length and its bytes in the file's encoding.
    QByteArray m_cells;
    // Where each record starts in m_cells, and the end after the last one.
    std::vector<std::uint32_t> m_recordStart;
    QStringList m_items;
    std::vector<int> m_itemColumns;
    std::vector<int> m_longest;
    std::vector<std::uint16_t> m_copies;
    std::vector<bool> m_usable;
    std::vector<bool> m_selected;
    std::int64_t m_nCards = 0;
    std::vector<CMergeProblem> m_problems;
    std::int64_t m_nProblems = 0;
    std::vector<char32_t> m_codePoints;
    // The quoting faults of the rows, in row order, while the rows are checked.
    std::vector<CMergeProblem> m_faults;
    // The item index of each item the header names.
    QHash<QString, int> m_itemOf;
    int m_nCopiesColumn = -1;
};

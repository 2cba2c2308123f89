// A list of people for one sheet of many people's cards: a CSV file whose header names card items
// by their profile names (氏名1, 肩書き1, 電話 …) and an optional 枚数 column (copies of that
// person's card). Each data row is one person.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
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
    };
    EKind eKind = NotCsv;
    int nRow = 0;
    int nColumn = 0;
    QString strDetail;
};

class CMergeList {
public:
    // Reads the file (UTF-8 with or without a byte-order mark, or CP932; RFC 4180). False when
    // nothing can be used (file unreadable, not CSV); the problems say why. Rows with a problem
    // are left out of the job; the others still print.
    bool Load(const QString& strPath);
    QString GetPath() const { return m_strPath; }

    // Data rows, from 0 in the accessors below (a problem's row nRow is row nRow - 1 here).
    int GetRowCount() const;
    // The card items the header names, in column order.
    QStringList GetItems() const;
    // The row's text for a card item; *pbHas false when the header does not name the item (the
    // title's own text is then used). An empty cell is an empty text: nothing is drawn.
    QString GetText(int nRow, const QString& strItem, bool* pbHas) const;
    // Copies of the row's card (1 without a 枚数 column or with an empty 枚数 cell).
    int GetCopies(int nRow) const;
    // A row without problems; only those print.
    bool IsRowUsable(int nRow) const;
    // Rows the user ticked (all usable rows at first).
    void SetRowSelected(int nRow, bool bSelected);
    bool IsRowSelected(int nRow) const;
    const std::vector<CMergeProblem>& GetProblems() const;
    // The job's cards in order: for each card the row it shows (selected, usable rows, each as
    // many times as its copies).
    std::vector<int> CardRows() const;

private:
    struct CRow;
    QString m_strPath;
    QStringList m_items;
    std::vector<QStringList> m_rows;
    std::vector<int> m_copies;
    std::vector<bool> m_usable;
    std::vector<bool> m_selected;
    std::vector<CMergeProblem> m_problems;
    // The column of each item the header names; the first when it names one twice.
    QHash<QString, int> m_columnOf;
    int m_nCopiesColumn = -1;
};

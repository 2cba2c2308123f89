// A dialog's list box with the Windows list-box operations: sorted insertion, exact search that
// ignores the case of ASCII letters, and a selection that is gone once its entry is removed.
#pragma once

#include <QListWidget>

constexpr int LB_ERR = -1;

class CListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CListBox(bool bSort, QWidget* pParent = nullptr);

    // Adds an entry (at its sorted place with the sort style, else at the end) and returns its
    // index.
    int AddString(const QString& str);
    // Adds the entries as AddString one after the other would, in one go: a long list costs
    // n log n, not n squared.
    void AddStrings(const QStringList& strings);
    // Removes entry nIndex; returns the number of entries left, or LB_ERR.
    int DeleteString(int nIndex);
    // The first entry after nStartAfter (-1: from the top, wrapping round) equal to str without
    // regard to the case of ASCII letters; LB_ERR when there is none.
    int FindStringExact(int nStartAfter, const QString& str) const;
    int GetCount() const { return count(); }
    // The selected entry, or LB_ERR.
    int GetCurSel() const;
    // Selects entry nIndex, or nothing for -1; LB_ERR when nIndex is out of range.
    int SetCurSel(int nIndex);
    QString GetText(int nIndex) const;
    void ResetContent();

    // Case of ASCII letters folded, then by UTF-16 code units: the order of the sort style.
    static int Compare(const QString& a, const QString& b);
    // The text as Compare sees it: two texts are the same entry when their folds are equal.
    static QString Folded(const QString& str);

    // Height of one entry in pixels.
    int RowHeight() const;

Q_SIGNALS:
    void DoubleClicked();
    // The user moved the selection other than with the mouse: the keys or a screen reader. A
    // click only selects, and the program's own changes are no user's.
    void SelectionMoved();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    // The box takes a whole number of rows, as a Windows list box does, so that no row shows
    // half cut at the bottom.
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void OnSelectionChanged();

    bool m_bSort;
    bool m_bFitting = false;
    // Set while the mouse or the program changes the selection.
    int m_nQuiet = 0;
};

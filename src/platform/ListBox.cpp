/*
 * Gives a QListWidget the Windows list-box operations. Sorted insertion, bulk sorting and exact
 * search all rest on Compare, so they agree on which entries are equal. Mouse handling and the
 * methods that change the content or selection run inside a CQuiet, which raises m_nQuiet;
 * OnSelectionChanged emits SelectionMoved only while that count is zero.
 */
#include "platform/ListBox.h"

#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace {

// Counts a change of the selection as the mouse's or the program's while it lives.
class CQuiet {
public:
    // A count and not a flag, because scopes nest: if a slot run by a mouse press (count 1) calls
    // SetCurSel (count 2), leaving the inner scope gives 1 and the press stays quiet.
    explicit CQuiet(int* pnQuiet) : m_pnQuiet(pnQuiet) { ++*m_pnQuiet; }
    ~CQuiet() { --*m_pnQuiet; }
    CQuiet(const CQuiet&) = delete;
    CQuiet& operator=(const CQuiet&) = delete;

private:
    int* m_pnQuiet;
};

char16_t FoldAscii(char16_t c) {
    return c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c;
}

} // namespace

CListBox::CListBox(bool bSort, QWidget* pParent) : QListWidget(pParent), m_bSort(bSort) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, &CListBox::OnSelectionChanged);
}

void CListBox::OnSelectionChanged() {
    // Losing the selection is not reported either, since GetCurSel is then LB_ERR.
    if (m_nQuiet == 0 && GetCurSel() != LB_ERR)
        Q_EMIT SelectionMoved();
}

int CListBox::RowHeight() const {
    // Row 0 stands for all rows. The minimum of 1 keeps resizeEvent from dividing by zero.
    if (count() > 0)
        return std::max(1, sizeHintForRow(0));
    // An empty box has no row to measure, so the style is asked for the size of an item with a
    // sample text.
    QStyleOptionViewItem opt;
    opt.initFrom(this);
    opt.font = font();
    opt.fontMetrics = fontMetrics();
    opt.text = QStringLiteral("Ag");
    opt.features = QStyleOptionViewItem::HasDisplay;
    return std::max(
        1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), this).height());
}

void CListBox::resizeEvent(QResizeEvent* pEvent) {
    QListWidget::resizeEvent(pEvent);
    if (m_bFitting)
        return;
    const int nFrame = 2 * frameWidth();
    const int nRow = RowHeight();
    // Rounds down to whole rows, but never below one: with height 100, frame 2 and rows of 18, 98
    // / 18 gives 5 rows and a height of 92.
    const int nRows = std::max(1, (height() - nFrame) / nRow);
    const int nHeight = nRows * nRow + nFrame;
    if (nHeight == height())
        return;
    // resize can bring this handler up again; the flag makes that inner call stop after the base
    // class's part.
    m_bFitting = true;
    resize(width(), nHeight);
    m_bFitting = false;
}

QString CListBox::Folded(const QString& str) {
    QString out = str;
    for (QChar& c : out)
        c = QChar(FoldAscii(c.unicode()));
    return out;
}

int CListBox::Compare(const QString& a, const QString& b) {
    // The first differing unit decides, and after an equal start the shorter text comes first: "B"
    // against "a" gives 1, "ab" against "ABC" gives -1.
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = FoldAscii(a[i].unicode());
        const char16_t cb = FoldAscii(b[i].unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CListBox::AddString(const QString& str) {
    CQuiet quiet(&m_nQuiet);
    int nIndex = count();
    if (m_bSort) {
        // After any equal entries, as the Windows list box places them.
        nIndex = 0;
        // The scan relies on the entries already being in Compare order.
        while (nIndex < count() && Compare(item(nIndex)->text(), str) <= 0)
            ++nIndex;
    }
    insertItem(nIndex, str);
    return nIndex;
}

void CListBox::AddStrings(const QStringList& strings) {
    CQuiet quiet(&m_nQuiet);
    if (!m_bSort) {
        addItems(strings);
        return;
    }
    // The present entries go in ahead of the new ones, so the stable sort leaves them first among
    // equals.
    QStringList all;
    all.reserve(count() + strings.size());
    for (int i = 0; i < count(); ++i)
        all << item(i)->text();
    all << strings;
    // Stable: an entry goes after the equal ones before it, as AddString places it.
    std::stable_sort(all.begin(), all.end(),
                     [](const QString& a, const QString& b) { return Compare(a, b) < 0; });
    // Every item is replaced here, so the selection and any item pointers taken earlier are gone.
    clear();
    addItems(all);
}

int CListBox::DeleteString(int nIndex) {
    if (nIndex < 0 || nIndex >= count())
        return LB_ERR;
    CQuiet quiet(&m_nQuiet);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete takeItem(nIndex);
    // Qt would pass the selection on to a neighbour; a removed selection is no selection.
    clearSelection();
    return count();
}

int CListBox::FindStringExact(int nStartAfter, const QString& str) const {
    const int nCount = count();
    if (nStartAfter < -1 || nStartAfter >= nCount)
        nStartAfter = -1;
    // With 4 entries and nStartAfter 2 the order is 3, 0, 1, 2: the starting entry is looked at
    // last. With -1 it is 0 to 3. An empty list skips the loop, and with it the modulo by zero.
    for (int i = 1; i <= nCount; ++i) {
        const int nIndex = (nStartAfter + i) % nCount;
        if (Compare(item(nIndex)->text(), str) == 0)
            return nIndex;
    }
    return LB_ERR;
}

int CListBox::GetCurSel() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? LB_ERR : row(selected.first());
}

void CListBox::ResetContent() {
    CQuiet quiet(&m_nQuiet);
    clear();
}

int CListBox::SetCurSel(int nIndex) {
    CQuiet quiet(&m_nQuiet);
    // Clearing returns LB_ERR too, so the result alone does not tell it from a bad index.
    if (nIndex == -1) {
        clearSelection();
        return LB_ERR;
    }
    if (nIndex < 0 || nIndex >= count())
        return LB_ERR;
    setCurrentRow(nIndex, QItemSelectionModel::ClearAndSelect);
    return nIndex;
}

QString CListBox::GetText(int nIndex) const {
    const QListWidgetItem* pItem = item(nIndex);
    return pItem ? pItem->text() : QString();
}

void CListBox::mousePressEvent(QMouseEvent* pEvent) {
    CQuiet quiet(&m_nQuiet);
    QListWidget::mousePressEvent(pEvent);
}

void CListBox::mouseMoveEvent(QMouseEvent* pEvent) {
    CQuiet quiet(&m_nQuiet);
    QListWidget::mouseMoveEvent(pEvent);
}

void CListBox::mouseReleaseEvent(QMouseEvent* pEvent) {
    CQuiet quiet(&m_nQuiet);
    QListWidget::mouseReleaseEvent(pEvent);
}

void CListBox::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    {
        // The block ends the quiet scope before the signal, so selection changes made by a
        // DoubleClicked handler are not silenced by this one.
        CQuiet quiet(&m_nQuiet);
        QListWidget::mouseDoubleClickEvent(pEvent);
    }
    Q_EMIT DoubleClicked();
}

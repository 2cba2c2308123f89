/*
 * Shows a list owned elsewhere as one column of lines and writes ticks straight into it. No text
 * or tick is copied: data asks the list each time, and IsBad decides for data, setData and flags
 * alike which rows refuse a tick. setData changes the list first and then tells the view and the
 * tick handler, so the handler can count from the list.
 */
#include "dialogs/MergeRowModel.h"

#include "dialogs/MergeDlg.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/MergeList.h"
#include "view/ControlText.h"

void CMergeRowModel::SetList(CMergeList* pList, const std::vector<bool>* pBad) {
    beginResetModel();
    m_pList = pList;
    m_pBad = pBad;
    m_nNameItem = -1;
    if (pList) {
        // The name, or the first item when the list has none.
        const QStringList items = pList->GetItems();
        m_nNameItem = int(items.indexOf(QStringLiteral("氏名1")));
        if (m_nNameItem < 0 && !items.isEmpty())
            m_nNameItem = 0;
    }
    endResetModel();
}

int CMergeRowModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for the children of a row, and rows here have none.
    return parent.isValid() || !m_pList ? 0 : m_pList->GetRowCount();
}

int CMergeRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

bool CMergeRowModel::IsBad(int nRow) const {
    // Without marks, or past their end, a row counts as bad: with 3 marks, row 3 takes no tick.
    return !m_pBad || nRow >= int(m_pBad->size()) || (*m_pBad)[size_t(nRow)];
}

QVariant CMergeRowModel::data(const QModelIndex& index, int nRole) const {
    if (!m_pList || !index.isValid() || index.row() >= m_pList->GetRowCount())
        return QVariant();
    const int nRow = index.row();
    // A bad row shows unticked even if the list holds it as selected.
    if (nRole == Qt::CheckStateRole)
        return !IsBad(nRow) && m_pList->IsRowSelected(nRow) ? Qt::Checked : Qt::Unchecked;
    if (nRole != Qt::DisplayRole)
        return QVariant();
    const QString strName = EscapeControls(m_pList->GetItemText(nRow, m_nNameItem));
    const QString strNumber = QString::number(nRow + 1);
    if (IsBad(nRow))
        return LoadResString(IDS_MERGE_BAD_ROW).arg(strNumber, strName);
    return LoadResString(IDS_MERGE_ROW)
        .arg(strNumber, strName, QString::number(m_pList->GetCopies(nRow)));
}

bool CMergeRowModel::setData(const QModelIndex& index, const QVariant& value, int nRole) {
    if (!m_pList || !index.isValid() || nRole != Qt::CheckStateRole || IsBad(index.row()))
        return false;
    // Just a full tick selects; a partial one counts as unticked.
    m_pList->SetRowSelected(index.row(), value.toInt() == Qt::Checked);
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    if (m_fnTicked)
        m_fnTicked();
    return true;
}

Qt::ItemFlags CMergeRowModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (!IsBad(index.row()))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

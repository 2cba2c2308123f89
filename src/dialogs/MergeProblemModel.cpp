/*
 * Keeps a line count and a function instead of texts; whatever the function reads must stay alive
 * until SetLines is called again or the model goes.
 */
#include "dialogs/MergeProblemModel.h"

void CMergeProblemModel::SetLines(int nCount, std::function<QString(int)> fnText) {
    beginResetModel();
    m_nCount = nCount;
    m_fnText = std::move(fnText);
    endResetModel();
}

int CMergeProblemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nCount;
}

QVariant CMergeProblemModel::data(const QModelIndex& index, int nRole) const {
    if (!index.isValid() || index.row() >= m_nCount || nRole != Qt::DisplayRole || !m_fnText)
        return QVariant();
    return m_fnText(index.row());
}

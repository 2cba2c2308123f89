// Lines of text made when they show: the problems of a merge list, however many.
#pragma once

#include <QAbstractListModel>
#include <functional>

class CMergeProblemModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // nCount lines; fnText gives line n (from 0).
    void SetLines(int nCount, std::function<QString(int)> fnText);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;

private:
    int m_nCount = 0;
    std::function<QString(int)> m_fnText;
};

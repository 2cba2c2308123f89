// The rows of a merge list as the 複数種類 dialog lists them: one line per person with a tick,
// made only for the lines that show.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <vector>

class CMergeList;

class CMergeRowModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows the list's rows; pBad marks those that cannot print, which take no tick. Both stay
    // the caller's and must live while they are shown; nullptr shows nothing.
    void SetList(CMergeList* pList, const std::vector<bool>* pBad);
    // Called after the user ticked or unticked a row.
    void SetTickHandler(std::function<void()> fn) { m_fnTicked = std::move(fn); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int nRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool IsBad(int nRow) const;

    CMergeList* m_pList = nullptr;
    const std::vector<bool>* m_pBad = nullptr;
    int m_nNameItem = -1;
    std::function<void()> m_fnTicked;
};

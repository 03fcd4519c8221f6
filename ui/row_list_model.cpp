#include "row_list_model.h"

#include "row_store.h"

#include <algorithm>

namespace quarrow::ui {

RowListModel::RowListModel(const RowStore& store, QObject* parent)
    : QAbstractListModel(parent), store_(store)
{
}

int RowListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shown_;
}

QVariant RowListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= shown_)
        return {};
    const std::string_view row = store_.row(index.row());
    // Rows hold bytes 32..126 only, so Latin-1 is exact.
    return QString::fromLatin1(row.data(), static_cast<qsizetype>(row.size()));
}

void RowListModel::showRows(std::int64_t count)
{
    beginResetModel();
    shown_ = static_cast<int>(std::clamp<std::int64_t>(count, 0, store_.rowCount()));
    endResetModel();
}

}  // namespace quarrow::ui

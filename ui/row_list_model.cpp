/*
 * Serves rows straight from RowStore. DisplayRole decodes a row's bytes as Latin-1, and
 * ToolTipRole builds its offset text, plus the holding file when a PlaceFinder was set. Views see
 * only the first shown_ rows; showRows moves that limit with a full model reset.
 */
#include "ui/row_list_model.h"

#include "core/mapped_input.h"
#include "stores/row_store.h"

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
    // Rows past shown_ are refused even when the store holds them.
    if (!index.isValid() || index.row() >= shown_)
        return {};
    if (role == Qt::ToolTipRole) {
        QString tip = offsetText({store_.offset(index.row()), store_.streamOffset(index.row())});
        if (places_) {
            const std::string place = core::filePlaceText(places_->placeOf(store_.offset(index.row())));
            // An empty place text adds no second line.
            if (!place.empty())
                tip += u'\n' + QString::fromStdString(place);
        }
        return tip;
    }
    if (role != Qt::DisplayRole)
        return {};
    const std::string_view row = store_.row(index.row());
    // Rows hold bytes 32..126 only, so Latin-1 is exact.
    return QString::fromLatin1(row.data(), static_cast<qsizetype>(row.size()));
}

QString RowListModel::offsetText(const core::FileSpot& spot)
{
    // A row from inside a stream: "offset 0x1DB+0x5F0 (475+1520)", the form
    // "Go to offset..." takes.
    return QStringLiteral("offset %1 (%2)")
        .arg(QString::fromStdString(core::placeText(spot, OffsetRadix::Hex)))
        .arg(QString::fromStdString(core::placeText(spot, OffsetRadix::Decimal)));
}

void RowListModel::showRows(std::int64_t count)
{
    beginResetModel();
    // Clamped to 0..store_.rowCount(): a negative count shows nothing, and 500 asked with 300
    // stored shows 300.
    shown_ = static_cast<int>(std::clamp<std::int64_t>(count, 0, store_.rowCount()));
    endResetModel();
}

}  // namespace quarrow::ui

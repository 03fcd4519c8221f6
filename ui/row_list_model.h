#pragma once
// A read-only list model over the engine's row store. It copies nothing:
// data() turns one row into a QString when a view asks for it.

#include "core/place_text.h"

#include <QAbstractListModel>

#include <cstdint>

namespace quarrow {
class PlaceFinder;
class RowStore;
}

namespace quarrow::ui {

class RowListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit RowListModel(const RowStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Shows the first `count` rows of the store in one model reset. While a
    // scan writes the store, the window shows 0 rows so that nothing reads it.
    void showRows(std::int64_t count);

    // Where a row begins in the file, as the user reads it:
    // "offset 0x1F40 (8000)". Also the row's ToolTipRole and accessible
    // description.
    static QString offsetText(const core::FileSpot& spot);

    // A disk image mapped to its files: each row's tooltip also names the
    // file holding its first byte, looked up only when the tooltip is asked.
    // Null: none. Must outlive its use here.
    void setPlaces(const PlaceFinder* places) { places_ = places; }

private:
    const RowStore& store_;
    const PlaceFinder* places_ = nullptr;
    int shown_ = 0;
};

}  // namespace quarrow::ui

#pragma once
// The strings window's table: a read-only model over the engine's compact
// StringStore. It holds no text of its own: the rows shown are a vector of
// store indices, rebuilt when the filter or the sort changes, and data()
// turns one cell into a QString when the view asks for it.

#include "base/offset_radix.h"

#include <QAbstractTableModel>
#include <QRegularExpression>

#include <cstdint>
#include <vector>

namespace quarrow {
class StringStore;
}

namespace quarrow::ui {

struct StringsFilter {
    QString text;  // empty: every string
    bool caseSensitive = false;
    bool regex = false;  // QRegularExpression syntax; otherwise a plain substring
};

class StringsTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { OffsetColumn, EncodingColumn, LengthColumn, TextColumn, ColumnCount };

    explicit StringsTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Shows the strings of `store` (nullptr: none) under the current filter
    // and sort. While a scan fills the store, the window shows none, so that
    // nothing reads it meanwhile.
    void showStore(const StringStore* store);

    // Applies a new filter. Returns the pattern's error for an invalid
    // regular expression; the table then shows no string.
    QString setFilter(const StringsFilter& filter);

    void setRadix(OffsetRadix radix);
    OffsetRadix radix() const { return radix_; }

    std::size_t totalCount() const;
    std::size_t shownCount() const { return shown_.size(); }

    // The store's index of the string on table row `row`.
    std::uint32_t storeIndex(int row) const { return shown_[static_cast<std::size_t>(row)]; }
    const StringStore* store() const { return store_; }

    // The offset as the table shows it.
    QString offsetText(std::uint64_t offset) const;

private:
    void rebuildOrder();
    void rebuildShown();

    const StringStore* store_ = nullptr;
    StringsFilter filter_;
    QRegularExpression pattern_;
    bool patternValid_ = true;
    int sortColumn_ = OffsetColumn;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    OffsetRadix radix_ = OffsetRadix::Hex;
    // Every store index in the current sort (empty: store order, which is
    // offset order), and the ones passing the filter in that order.
    std::vector<std::uint32_t> order_;
    std::vector<std::uint32_t> shown_;
};

}  // namespace quarrow::ui

#pragma once
// The strings window's table: a read-only model over the strings core's
// view and store. It holds no text and no order of its own; data() writes
// one cell when the view asks for it. Which columns there are, and how a
// cell reads, comes from the core's column list.

#include "core/strings_columns.h"
#include "core/strings_core.h"

#include <QAbstractTableModel>

#include <vector>

namespace quarrow::ui {

class StringsTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    StringsTableModel(const core::StringsCore& core, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The core's view, store or columns changed: everything is read anew.
    void viewChanged();
    // The core's offset radix changed.
    void radixChanged();

    // Table column `section` as an index into core::stringsColumns(), and back.
    std::size_t columnAt(int section) const { return shownColumns_[static_cast<std::size_t>(section)]; }
    int sectionOf(std::size_t column) const;

private:
    // A Text cell's string: UTF-8 for charset runs, Latin-1 for the others.
    QString textOf(const core::StringsColumn& column, std::uint32_t i) const;

    const core::StringsCore& core_;
    std::vector<std::size_t> shownColumns_;  // indices into core::stringsColumns()
};

}  // namespace quarrow::ui

/*
 * Serves the strings table's cells straight from the core. The row count is the size of the core's
 * view, and each table row maps through that view to a store index. Each table section maps
 * through shownColumns_ to an entry of core::stringsColumns(). viewChanged rebuilds that section
 * list inside a model reset, and it must run whenever the view, the store or the looked-inside
 * state changes, because data, headerData and columnAt all index by it. radixChanged only repaints
 * the Offset sections.
 */
#include "ui/strings_table_model.h"

#include "core/strings_columns.h"

#include <algorithm>

namespace quarrow::ui {
namespace {

// Widens each byte to one character without decoding, so bytes of any value give a QString of the
// same length.
QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

StringsTableModel::StringsTableModel(const core::StringsCore& core, QObject* parent)
    : QAbstractTableModel(parent), core_(core)
{
    viewChanged();
}

int StringsTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, and any valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(core_.view().size());
}

int StringsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shownColumns_.size());
}

QVariant StringsTableModel::data(const QModelIndex& index, int role) const
{
    // Rows past the current view's end get nothing. The column is not checked here, so columnAt
    // relies on index.column() being within shownColumns_.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= core_.view().size())
        return {};
    const core::StringsColumn& column = core::stringsColumns()[columnAt(index.column())];
    // Table row to store index: the view holds the sorted and filtered order, and the store holds
    // the strings.
    const std::uint32_t i = core_.view().storeIndex(static_cast<std::size_t>(index.row()));
    if (role == Qt::TextAlignmentRole) {
        const bool number = column.kind == core::CellKind::Offset || column.kind == core::CellKind::Number;
        // Arabic and Hebrew text starts at the right, as it is read.
        const bool rightToLeft = column.kind == core::CellKind::Text &&
                                 core_.store().encoding(i) == StringEncoding::Charset &&
                                 textOf(column, i).isRightToLeft();
        // For example, a Number cell gives AlignVCenter|AlignRight, and a Latin-1 Text cell gives
        // AlignVCenter|AlignLeft.
        return QVariant::fromValue(Qt::AlignVCenter | (number || rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    }
    // Every role other than alignment and display gets an empty QVariant.
    if (role != Qt::DisplayRole)
        return {};
    if (column.kind == core::CellKind::Text)
        return textOf(column, i);
    if (column.kind == core::CellKind::Path) {
        const std::string_view path = column.text(core_.store(), i);
        return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    }
    // Offsets, numbers and names are formatted by core::cellText, with offsets in the core's
    // current radix, and then widened byte by byte.
    return latin1(core::cellText(column, core_.store(), i, core_.radix()));
}

QString StringsTableModel::textOf(const core::StringsColumn& column, std::uint32_t i) const
{
    const std::string_view text = column.text(core_.store(), i);
    // Only charset strings are decoded as UTF-8; the bytes of every other encoding are widened one
    // to one.
    if (core_.store().encoding(i) == StringEncoding::Charset)
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return latin1(text);
}

QVariant StringsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(shownColumns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    // The title is a string_view, which need not end in a null, so it is copied into a std::string
    // before tr gets a C string.
    return tr(std::string(core::stringsColumns()[columnAt(section)].title).c_str());
}

int StringsTableModel::sectionOf(std::size_t column) const
{
    const auto at = std::find(shownColumns_.begin(), shownColumns_.end(), column);
    // Gives -1 when the column is hidden. For example, with shownColumns_ {0, 2, 5}, sectionOf(5)
    // is 2 and sectionOf(3) is -1.
    return at == shownColumns_.end() ? -1 : static_cast<int>(at - shownColumns_.begin());
}

void StringsTableModel::viewChanged()
{
    // A reset, not row or column signals: both counts may change, and every cell may read
    // differently.
    beginResetModel();
    shownColumns_.clear();
    const auto columns = core::stringsColumns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const bool files = core_.store().sources().size() > 1 || core_.store().mapped();
        // A column is kept only if each of its three conditions allows it: looked inside, more
        // than one source or a mapped store, and a mapped store.
        if ((!columns[c].onlyWhenLookingInside || core_.lookedInside()) && (!columns[c].onlyWithFiles || files) &&
            (!columns[c].onlyWhenMapped || core_.store().mapped()))
            shownColumns_.push_back(c);
    }
    endResetModel();
}

void StringsTableModel::radixChanged()
{
    // Only Offset text depends on the radix. The rowCount() check avoids building index(-1, ...)
    // on an empty table.
    for (int section = 0; section < columnCount(); ++section) {
        if (rowCount() > 0 && core::stringsColumns()[columnAt(section)].kind == core::CellKind::Offset)
            emit dataChanged(index(0, section), index(rowCount() - 1, section), {Qt::DisplayRole});
    }
}

}  // namespace quarrow::ui

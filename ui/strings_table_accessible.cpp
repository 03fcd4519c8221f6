/*
 * Gives screen readers a table view of the strings view whose cells are made only when asked for.
 * create is the factory that wraps a StringsTableView, and cellAt makes a CellAccessible for one
 * cell, registers it and caches its id under row times column count plus column. Selection queries
 * read the view's selection model, and lists stop at kMostListed entries. A model change or the
 * destructor deletes every cached cell through dropCells.
 */
#include "ui/strings_table_accessible.h"

#include "ui/strings_table_view.h"

#include <QHeaderView>
#include <QPointer>

#include <algorithm>
#include <climits>

namespace quarrow::ui {
namespace {

// Lists of selected rows or cells stop here: a reader asking for the rows
// of "select all" over millions of strings wants a count, not the list.
constexpr int kMostListed = 10'000;

// One cell; it keeps only the view and its row and column, and reads everything else from the
// model as asked.
class CellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // view_ is a QPointer, so it becomes null when the view is destroyed and the cell then reads
    // as invalid.
    CellAccessible(StringsTableView* view, int row, int column) : view_(view), row_(row), column_(column) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }
    bool isValid() const override
    {
        // A cell is valid only while its row and column are inside the model's current size.
        return view_ && view_->model() && row_ < view_->model()->rowCount() &&
               column_ < view_->model()->columnCount();
    }
    // A cell has no QObject of its own; the view stands for it through parent.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return index().data(Qt::DisplayRole).toString();
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = view_->visualRect(index());
        // The cell's rectangle in viewport coordinates is mapped to the screen; a cell scrolled
        // out of view gets an empty rectangle.
        return r.isEmpty() ? QRect() : QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.focusable = true;
        if (!isValid())
            return s;
        s.selected = isSelected();
        s.focused = view_->hasFocus() && view_->currentIndex() == index();
        // Cells scrolled out of view are reported as invisible.
        s.invisible = view_->visualRect(index()).isEmpty();
        return s;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override
    {
        return isValid() && view_->selectionModel() && view_->selectionModel()->isSelected(index());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QModelIndex index() const { return view_->model()->index(row_, column_); }

    QPointer<StringsTableView> view_;
    int row_;
    int column_;
};

}  // namespace

StringsTableAccessible::StringsTableAccessible(StringsTableView* view) : QAccessibleWidget(view, QAccessible::Table)
{
}

StringsTableAccessible::~StringsTableAccessible()
{
    dropCells();
}

QAccessibleInterface* StringsTableAccessible::create(const QString& /*className*/, QObject* object)
{
    // Only StringsTableView objects get this interface; for any other object null is returned.
    if (auto* view = qobject_cast<StringsTableView*>(object))
        return new StringsTableAccessible(view);
    return nullptr;
}

StringsTableView* StringsTableAccessible::view() const
{
    return static_cast<StringsTableView*>(widget());
}

void* StringsTableAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int StringsTableAccessible::rowCount() const
{
    return view()->model() ? view()->model()->rowCount() : 0;
}

int StringsTableAccessible::columnCount() const
{
    return view()->model() ? view()->model()->columnCount() : 0;
}

int StringsTableAccessible::childCount() const
{
    // The product of rows and columns is taken in 64 bits and capped at INT_MAX.
    return int(std::min<qint64>(qint64(rowCount()) * columnCount(), INT_MAX));
}

QAccessibleInterface* StringsTableAccessible::cellAt(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    // The key is computed in 64 bits, so 3 rows in with 5 columns, column 2 gets key 17.
    const qint64 key = qint64(row) * columnCount() + column;
    if (const auto found = cells_.constFind(key); found != cells_.cend())
        return QAccessible::accessibleInterface(*found);
    auto* cell = new CellAccessible(view(), row, column);
    // The registered cell's id is kept for dropCells.
    cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface* StringsTableAccessible::child(int index) const
{
    const int columns = columnCount();
    if (index < 0 || columns == 0)
        return nullptr;
    // Child 17 with 5 columns is row 3, column 2.
    return cellAt(index / columns, index % columns);
}

int StringsTableAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Only cells whose parent is this table are counted; anything else gets -1.
    if (!child || child->role() != QAccessible::Cell || child->parent() != this)
        return -1;
    const auto* cell = static_cast<const CellAccessible*>(child);
    // The index is the same row-times-columns sum as the key in cellAt, capped at INT_MAX.
    return int(std::min<qint64>(qint64(cell->rowIndex()) * columnCount() + cell->columnIndex(), INT_MAX));
}

QAccessibleInterface* StringsTableAccessible::childAt(int x, int y) const
{
    // The screen point is mapped into the viewport, the space indexAt works in.
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
}

QString StringsTableAccessible::columnDescription(int column) const
{
    return view()->model() ? view()->model()->headerData(column, Qt::Horizontal).toString() : QString();
}

QString StringsTableAccessible::rowDescription(int /*row*/) const
{
    return {};
}

QList<int> StringsTableAccessible::selectedRows() const
{
    QList<int> rows;
    if (!view()->selectionModel())
        return rows;
    for (const QItemSelectionRange& range : view()->selectionModel()->selection()) {
        // Appending stops at kMostListed rows; overlapping ranges can list a row twice, which the
        // sort and unique below remove.
        for (int row = range.top(); row <= range.bottom() && rows.size() < kMostListed; ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int StringsTableAccessible::selectedRowCount() const
{
    qint64 count = 0;
    if (view()->selectionModel()) {
        // The count sums range heights without listing rows, so it stays cheap for a huge
        // selection.
        for (const QItemSelectionRange& range : view()->selectionModel()->selection())
            count += range.height();
    }
    return int(std::min<qint64>(count, INT_MAX));
}

int StringsTableAccessible::selectedCellCount() const
{
    // Every column of a selected row counts as a selected cell.
    return int(std::min<qint64>(qint64(selectedRowCount()) * columnCount(), INT_MAX));
}

QList<QAccessibleInterface*> StringsTableAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    for (const int row : selectedRows()) {
        // Cells stop at kMostListed in all, which may end partway through a row.
        for (int column = 0; column < columnCount() && cells.size() < kMostListed; ++column)
            cells.append(cellAt(row, column));
    }
    return cells;
}

bool StringsTableAccessible::isRowSelected(int row) const
{
    return view()->selectionModel() && view()->model() &&
           view()->selectionModel()->isRowSelected(row, view()->rootIndex());
}

bool StringsTableAccessible::selectRow(int row)
{
    if (!view()->model() || row < 0 || row >= rowCount())
        return false;
    // The Rows flag selects the whole row from its first cell.
    view()->selectionModel()->select(view()->model()->index(row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

bool StringsTableAccessible::unselectRow(int row)
{
    if (!view()->model() || row < 0 || row >= rowCount())
        return false;
    view()->selectionModel()->select(view()->model()->index(row, 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

void StringsTableAccessible::modelChange(QAccessibleTableModelChangeEvent* /*event*/)
{
    // After a model change a cached cell's key may name a different string, so the cache is
    // emptied and cells are made afresh.
    dropCells();
}

void StringsTableAccessible::dropCells()
{
    // Each cached id is deleted, so the cells are freed.
    for (const QAccessible::Id id : std::as_const(cells_))
        QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
}

}  // namespace quarrow::ui

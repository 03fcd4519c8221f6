#include "row_list_view.h"

#include <QKeyEvent>

namespace quarrow::ui {

RowListView::RowListView(QWidget* parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Clicks, not presses, count as choosing a row.
    connect(this, &QAbstractItemView::clicked, this, [this] { emit userSelected(); });
}

int RowListView::selectedRow() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void RowListView::selectRow(int row)
{
    const QModelIndex index = model() ? model()->index(row, 0) : QModelIndex();
    if (!index.isValid()) {
        clearSelection();
        return;
    }
    setCurrentIndex(index);
    scrollTo(index);
}

void RowListView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex before = currentIndex();
    const int selectedBefore = selectedRow();
    QListView::keyPressEvent(event);
    if (currentIndex() != before || selectedRow() != selectedBefore)
        emit userSelected();
}

}  // namespace quarrow::ui

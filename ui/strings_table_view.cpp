/*
 * A lean item view that places row i at (i - topRow) row heights. Its vertical scroll bar counts
 * rows, not pixels, and a QHeaderView child above the viewport gives the column positions and
 * widths. updateGeometries places the header and sets both scroll ranges. It must run after a
 * resize, a font change, a section resize or a header geometry change, and the constructor,
 * resizeEvent and event hook those up. visualRect, indexAt, setSelection and paintEvent all
 * convert between pixels and rows through topRow and rowHeight. Selections always cover whole
 * rows.
 */
#include "ui/strings_table_view.h"

#include "ui/strings_table_accessible.h"

#include <QAccessible>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace quarrow::ui {

StringsTableView::StringsTableView(QWidget* parent) : QAbstractItemView(parent), header_(new QHeaderView(Qt::Horizontal, this))
{
    // A function-local static: the first view made installs the factory, and later views do not
    // install it again.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(&StringsTableAccessible::create);
        return true;
    }();
    (void)accessibleInstalled;
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    header_->setObjectName("StringsTableHeader");
    header_->setSectionsMovable(false);
    // A dragged column border moves every cell to its right, so the scroll range is redone and the
    // whole viewport is repainted.
    connect(header_, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    connect(header_, &QHeaderView::geometriesChanged, this, &StringsTableView::updateGeometries);
}

void StringsTableView::setModel(QAbstractItemModel* model)
{
    QAbstractItemView::setModel(model);
    header_->setModel(model);
}

int StringsTableView::rowHeight() const
{
    // One fixed height for every row: the font's line height plus 4 pixels. Every row-to-pixel
    // conversion uses it, which is why a font change must update the geometries.
    return fontMetrics().height() + 4;
}

int StringsTableView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int StringsTableView::columnCount() const
{
    return model() ? model()->columnCount(rootIndex()) : 0;
}

int StringsTableView::topRow() const
{
    // The scroll bar's value is the index of the top row, not a pixel offset; updateGeometries
    // sets its range in rows.
    return verticalScrollBar()->value();
}

int StringsTableView::visibleRows() const
{
    // Never less than 1, so a page step and page moves are at least one row. For example, 300
    // pixels with 20-pixel rows gives 15.
    return std::max(1, viewport()->height() / rowHeight());
}

QRect StringsTableView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.parent() != rootIndex())
        return {};
    // 64-bit arithmetic: far rows lie billions of pixels away.
    const qint64 y = qint64(index.row() - topRow()) * rowHeight();
    // Off-screen rows get an empty rect. A row partly above the top, with y between -rowHeight and
    // 0, still gets one.
    if (y < -rowHeight() || y > viewport()->height())
        return {};
    return {header_->sectionViewportPosition(index.column()), int(y), header_->sectionSize(index.column()),
            rowHeight()};
}

void StringsTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    const int shown = visibleRows();
    QScrollBar* bar = verticalScrollBar();
    switch (hint) {
    case PositionAtTop:
        bar->setValue(row);
        break;
    case PositionAtBottom:
        // The bottom and center hints can give a value below 0 near the top; QScrollBar::setValue
        // clamps it into its range.
        bar->setValue(row - shown + 1);
        break;
    case PositionAtCenter:
        bar->setValue(row - shown / 2);
        break;
    // For example, with top row 100 and 15 rows shown, row 120 sets the top to 106, so 120 is the
    // last whole row; rows 100 to 114 leave the top as it is.
    case EnsureVisible:
        if (row < topRow())
            bar->setValue(row);
        else if (row >= topRow() + shown)
            bar->setValue(row - shown + 1);
        break;
    }
}

QModelIndex StringsTableView::indexAt(const QPoint& point) const
{
    if (point.y() < 0 || !model())
        return {};
    // The row under the point, from its y. For example, with top row 100, y 45 and rows 20 pixels
    // high, the row is 102.
    const qint64 row = qint64(topRow()) + point.y() / rowHeight();
    const int column = header_->logicalIndexAt(point.x());
    if (row >= rowCount() || column < 0)
        return {};
    return model()->index(int(row), column, rootIndex());
}

QModelIndex StringsTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers /*modifiers*/)
{
    const int count = rowCount();
    if (count == 0 || columnCount() == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current index the row counts as -1, so Down goes to row 0 and PageDown goes to the
    // last row of the first page.
    const int row = current.isValid() ? current.row() : -1;
    int column = current.isValid() ? current.column() : 0;
    int target = row;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        target = row < 0 ? 0 : row - 1;
        break;
    case MoveDown:
    case MoveNext:
        target = row + 1;
        break;
    case MovePageUp:
        target = row - visibleRows();
        break;
    case MovePageDown:
        target = row < 0 ? visibleRows() - 1 : row + visibleRows();
        break;
    case MoveHome:
        target = 0;
        break;
    case MoveEnd:
        target = count - 1;
        break;
    case MoveLeft:
        column = std::max(0, column - 1);
        target = std::max(row, 0);
        break;
    case MoveRight:
        column = std::min(columnCount() - 1, column + 1);
        target = std::max(row, 0);
        break;
    }
    // The clamp keeps every move inside the table: PageUp near the top lands on row 0, and Down on
    // the last row stays there.
    return model()->index(std::clamp(target, 0, count - 1), column, rootIndex());
}

int StringsTableView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int StringsTableView::verticalOffset() const
{
    // The top row's pixel offset, capped because the base class takes an int and topRow *
    // rowHeight can exceed INT_MAX.
    return int(std::min<qint64>(qint64(topRow()) * rowHeight(), INT_MAX));
}

bool StringsTableView::isIndexHidden(const QModelIndex& /*index*/) const
{
    return false;
}

void StringsTableView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!model() || columnCount() == 0)
        return;
    const QRect r = rect.normalized();
    // Rect to rows as in indexAt; any part above the viewport counts as the top row.
    const qint64 first = qint64(topRow()) + std::max(0, r.top()) / rowHeight();
    if (first >= rowCount())
        return;
    // The last row is clamped to the table's end, so a drag past the final row selects up to that
    // row.
    const qint64 last = std::min<qint64>(rowCount() - 1, qint64(topRow()) + std::max(0, r.bottom()) / rowHeight());
    // Whole rows: a string is chosen, not a cell.
    selectionModel()->select(QItemSelection(model()->index(int(first), 0, rootIndex()),
                                            model()->index(int(last), columnCount() - 1, rootIndex())),
                             command);
}

QRegion StringsTableView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const int top = topRow();
    // Only on-screen rows make a region. bottom is one past the last whole row, so a partly shown
    // row is included.
    const int bottom = top + visibleRows();
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        // Each range becomes one full-width band. For example, top 100 with rows 102 to 104
        // selected and 20-pixel rows gives y 40 and height 60.
        if (first <= last)
            region += QRect(0, (first - top) * rowHeight(), viewport()->width(), (last - first + 1) * rowHeight());
    }
    return region;
}

void StringsTableView::updateGeometries()
{
    // The header's height becomes a viewport margin, and the header is then placed in that margin
    // just above the viewport.
    const int headerHeight = header_->sizeHint().height();
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    header_->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);

    QScrollBar* rows = verticalScrollBar();
    const int shown = visibleRows();
    rows->setSingleStep(1);
    rows->setPageStep(shown);
    // The range is counted in rows, and its largest value is the top row that still fills the
    // viewport. For example, 1000 rows with 15 shown gives 0 to 985.
    rows->setRange(0, std::max(0, rowCount() - shown));
    QScrollBar* columns = horizontalScrollBar();
    columns->setSingleStep(20);
    columns->setPageStep(viewport()->width());
    // The horizontal range is in pixels, the header's full length less the viewport's width.
    columns->setRange(0, std::max(0, header_->length() - viewport()->width()));
    // Keeps the header aligned with the cells after setRange may have clamped the value.
    header_->setOffset(columns->value());
    QAbstractItemView::updateGeometries();
}

void StringsTableView::scrollContentsBy(int dx, int /*dy*/)
{
    // dy is ignored: vertical scrolling changes topRow, which paintEvent reads, so the whole
    // viewport is repainted rather than scrolled.
    if (dx != 0)
        header_->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

void StringsTableView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

bool StringsTableView::event(QEvent* event)
{
    // A font change alters rowHeight, so the scroll range and header height must be redone.
    if (event->type() == QEvent::FontChange)
        updateGeometries();
    return QAbstractItemView::event(event);
}

void StringsTableView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().brush(QPalette::Base));
    if (!model() || columnCount() == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int height = rowHeight();
    const int top = topRow();
    // Only rows touching the paint rect are drawn. For example, with top 100, 20-pixel rows and a
    // rect from y 30 to 69, rows 101 to 103 are drawn.
    const int first = top + std::max(0, area.top()) / height;
    const int last = std::min(rowCount() - 1, top + area.bottom() / height);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    const QColor grid = palette().color(QPalette::Midlight);
    for (int row = first; row <= last; ++row) {
        const int y = (row - top) * height;
        // Selection is read from column 0 only, since setSelection always selects whole rows.
        const bool selected = selectionModel() && selectionModel()->isSelected(model()->index(row, 0, rootIndex()));
        for (int column = 0; column < columnCount(); ++column) {
            const int x = header_->sectionViewportPosition(column);
            const int width = header_->sectionSize(column);
            // Skips sections that lie wholly outside the repainted area.
            if (x + width < area.left() || x > area.right())
                continue;
            const QModelIndex index = model()->index(row, column, rootIndex());
            QStyleOptionViewItem cell = option;
            // One pixel narrower and shorter, so the grid lines drawn next fall on the cell's last
            // column and last row of pixels.
            cell.rect = QRect(x, y, width - 1, height - 1);
            cell.index = index;
            if (selected)
                cell.state |= QStyle::State_Selected;
            if (focused && index == current)
                cell.state |= QStyle::State_HasFocus;
            itemDelegateForIndex(index)->paint(&painter, cell, index);
            painter.setPen(grid);
            painter.drawLine(x + width - 1, y, x + width - 1, y + height - 1);
        }
        painter.setPen(grid);
        painter.drawLine(area.left(), y + height - 1, area.right(), y + height - 1);
    }
}

}  // namespace quarrow::ui

/*
 * Implements the fixed-height list: row i lies at (i - topRow()) * 14 pixels in the viewport. The
 * vertical scroll bar counts rows, not pixels, so its value is the top row. visualRect, indexAt,
 * setSelection, visualRegionForSelection and paintEvent all derive positions from that formula,
 * while updateGeometries sets the bar's range from rowCount and visibleRows. Painting hands each
 * row in the damaged area to the item delegate. userSelected fires for clicks and for keys that
 * move the current or selected row, not from selectRow.
 */
#include "ui/row_list_view.h"

#include "ui/row_delegate.h"
#include "ui/row_list_accessible.h"

#include <QAccessible>

#include <QKeyEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QScrollBar>

#include <algorithm>

namespace quarrow::ui {
namespace {

constexpr int kRowHeight = RowDelegate::kRowHeight;

}  // namespace

RowListView::RowListView(QWidget* parent) : QAbstractItemView(parent)
{
    // A function-local static installs the accessibility factory once per process, on the first
    // view built, however many views follow.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(&RowListAccessible::create);
        return true;
    }();
    (void)accessibleInstalled;
    // One selected row at a time and no editing. Tab leaves the list, and there is no horizontal
    // bar since rows are clipped. The vertical bar stays on, so the viewport width does not change
    // as rows come and go.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Clicks, not presses, count as choosing a row.
    connect(this, &QAbstractItemView::clicked, this, [this] { emit userSelected(); });
}

int RowListView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int RowListView::visibleRows() const
{
    // Whole rows that fit, at least 1, so page steps and ranges never use zero; a 100-pixel
    // viewport gives 100 / 14 = 7.
    return std::max(1, viewport()->height() / kRowHeight);
}

int RowListView::topRow() const
{
    // The bar's value is a row number; see updateGeometries.
    return verticalScrollBar()->value();
}

int RowListView::selectedRow() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    // Single selection leaves at most one selected row.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void RowListView::selectRow(int row)
{
    const QModelIndex index = model() ? model()->index(row, 0, rootIndex()) : QModelIndex();
    // A row out of range gives an invalid index and clears the selection instead. setCurrentIndex
    // selects the row without emitting clicked, so userSelected stays quiet.
    if (!index.isValid()) {
        clearSelection();
        return;
    }
    setCurrentIndex(index);
    scrollTo(index);
}

QRect RowListView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.parent() != rootIndex())
        return {};
    // 64-bit arithmetic: far rows lie billions of pixels away.
    const qint64 y = qint64(index.row() - topRow()) * kRowHeight;
    // Rows wholly above or below the viewport get an empty rectangle: with topRow 100, row 98
    // gives y = -28, beyond -14, so it is off screen.
    if (y < -kRowHeight || y > viewport()->height())
        return {};
    return {0, int(y), viewport()->width(), kRowHeight};
}

void RowListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    const int top = topRow();
    const int shown = visibleRows();
    QScrollBar* bar = verticalScrollBar();
    // QScrollBar clamps values to its range: PositionAtBottom on row 3 with 10 rows shown asks for
    // -6 and lands on 0. For EnsureVisible with row 50, top 30 and 10 shown, 50 >= 40, so the bar
    // moves to 41 and the row is last on screen.
    switch (hint) {
    case PositionAtTop:
        bar->setValue(row);
        break;
    case PositionAtBottom:
        bar->setValue(row - shown + 1);
        break;
    case PositionAtCenter:
        bar->setValue(row - shown / 2);
        break;
    case EnsureVisible:
        if (row < top)
            bar->setValue(row);
        else if (row >= top + shown)
            bar->setValue(row - shown + 1);
        break;
    }
}

QModelIndex RowListView::indexAt(const QPoint& point) const
{
    if (point.y() < 0 || !model())
        return {};
    // qint64 keeps topRow plus the offset from overflowing; a point at or past the last row,
    // including empty space below it, hits nothing.
    const qint64 row = qint64(topRow()) + point.y() / kRowHeight;
    if (row >= rowCount())
        return {};
    return model()->index(int(row), 0, rootIndex());
}

QModelIndex RowListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers /*modifiers*/)
{
    const int count = rowCount();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    int target = row;
    // With no current row, Up and Down go to row 0 and PageDown to the last row of the first page.
    // Every target is clamped into 0..count-1.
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
    // A one-column list has nothing left or right; the current row stays.
    case MoveLeft:
    case MoveRight:
        return current;
    }
    return model()->index(std::clamp(target, 0, count - 1), 0, rootIndex());
}

int RowListView::horizontalOffset() const
{
    return 0;
}

// Capped at INT_MAX because topRow * 14 exceeds int once the top row passes about 153 million.
int RowListView::verticalOffset() const
{
    // Only used for rubber bands and drag offsets, which this list has none of.
    return int(std::min<qint64>(qint64(topRow()) * kRowHeight, INT_MAX));
}

bool RowListView::isIndexHidden(const QModelIndex& /*index*/) const
{
    return false;
}

void RowListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    // A rectangle starting below the last row selects nothing; one ending below it runs to the
    // last row.
    const QRect r = rect.normalized();
    QModelIndex first = indexAt(QPoint(0, std::max(0, r.top())));
    QModelIndex last = indexAt(QPoint(0, r.bottom()));
    if (!first.isValid())
        return;
    if (!last.isValid())
        last = model()->index(rowCount() - 1, 0, rootIndex());
    selectionModel()->select(QItemSelection(first, last), command);
}

QRegion RowListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const int top = topRow();
    const int bottom = top + visibleRows();
    // Each range is clipped to the rows on screen plus the partly shown one below; ranges wholly
    // off screen add no area.
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first <= last)
            region += QRect(0, (first - top) * kRowHeight, viewport()->width(), (last - first + 1) * kRowHeight);
    }
    return region;
}

void RowListView::updateGeometries()
{
    QScrollBar* bar = verticalScrollBar();
    const int shown = visibleRows();
    bar->setSingleStep(1);
    bar->setPageStep(shown);
    // The maximum is rowCount - shown so the last page ends at the last row: 100 rows with 7 shown
    // give 0..93. The page step is one screen of rows.
    bar->setRange(0, std::max(0, rowCount() - shown));
    QAbstractItemView::updateGeometries();
}

void RowListView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // Positions come from topRow at paint time, so scrolling only needs a repaint.
    viewport()->update();
}

void RowListView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    // A new height changes visibleRows, so the page step and range are set again.
    updateGeometries();
}

void RowListView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().brush(QPalette::Base));
    if (!model())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int top = topRow();
    // Only rows crossing the damaged area are painted: area 0..27 with top 10 paints rows 10 and
    // 11, and last is capped at the final row.
    const int first = top + std::max(0, area.top()) / kRowHeight;
    const int last = std::min(rowCount() - 1, top + area.bottom() / kRowHeight);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        // Each row gets its own copy of the option, so one row's selected and focus flags do not
        // carry to the next.
        QStyleOptionViewItem rowOption = option;
        rowOption.rect = QRect(0, (row - top) * kRowHeight, viewport()->width(), kRowHeight);
        rowOption.index = index;
        if (selectionModel() && selectionModel()->isSelected(index))
            rowOption.state |= QStyle::State_Selected;
        if (focused && index == current)
            rowOption.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, rowOption, index);
    }
}

void RowListView::keyPressEvent(QKeyEvent* event)
{
    // Current and selected rows are noted before the base class handles the key. Only a key that
    // really moved them reports a user selection; Up on row 0 emits nothing.
    const QModelIndex before = currentIndex();
    const int selectedBefore = selectedRow();
    QAbstractItemView::keyPressEvent(event);
    if (currentIndex() != before || selectedRow() != selectedBefore)
        emit userSelected();
}

QString RowListView::rowToolTip(int row) const
{
    if (!model() || row < 0 || row >= rowCount())
        return {};
    const QModelIndex index = model()->index(row, 0);
    QString tip = index.data(Qt::ToolTipRole).toString();
    const QString text = index.data(Qt::DisplayRole).toString();
    // Rows are drawn 2 pixels from the left edge and clipped at the right.
    if (2 + fontMetrics().horizontalAdvance(text) <= viewport()->width())
        return tip;
    // The whole text is added only when it would be clipped, in lines of 100 characters, 40 lines
    // at most. For example, 4,250 characters give 40 lines and a closing ellipsis line.
    constexpr qsizetype kLineLength = 100;
    constexpr qsizetype kMostShown = 40 * kLineLength;  // a tooltip, not a reader
    for (qsizetype at = 0; at < std::min(text.size(), kMostShown); at += kLineLength)
        tip += u'\n' + text.mid(at, kLineLength);
    if (text.size() > kMostShown)
        tip += QStringLiteral("\n\u2026");
    return tip;
}

bool RowListView::viewportEvent(QEvent* event)
{
    // Only tooltip events are handled here; all others go to the base class.
    if (event->type() != QEvent::ToolTip)
        return QAbstractItemView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString tip = index.isValid() ? rowToolTip(index.row()) : QString();
    if (tip.isEmpty()) {
        QToolTip::hideText();
    } else {
        // Shown as escaped rich text, so a row holding "<b>" stays as typed.
        const QString shown = QStringLiteral("<p style='white-space:pre'>%1</p>")
                                  .arg(tip.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
        // Passing the row's rectangle keeps the tip up while the pointer stays on that row.
        QToolTip::showText(help->globalPos(), shown, viewport(), visualRect(index));
    }
    // The event counts as handled even when the tip was hidden.
    return true;
}

}  // namespace quarrow::ui

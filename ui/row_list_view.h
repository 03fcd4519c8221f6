#pragma once
// The result list: one column of rows, all 14 pixels high. A lean item view
// rather than QListView or QTableView: those lay out or size every row one
// by one (hundreds of milliseconds and several bytes per row at five
// million rows), while fixed-height rows need no layout at all: row i sits
// at i * 14. Painting, hit tests and scrolling cost the same for 30 rows as
// for two billion, and the view holds nothing per row.
// It also tells a selection the user made (click, keyboard move) from one
// the program made.

#include <QAbstractItemView>

namespace quarrow::ui {

class RowListView final : public QAbstractItemView {
    Q_OBJECT
public:
    explicit RowListView(QWidget* parent = nullptr);

    // Index of the selected row, -1 when none.
    int selectedRow() const;

    // Selects the row and brings it into view without reporting a user selection.
    void selectRow(int row);

    // The first row shown at the top of the list.
    int topRow() const;

    // What hovering the row shows: where it begins in the file and, when the
    // row is wider than the list (which clips it), its whole text, broken
    // into lines. Plain text; empty for no row.
    QString rowToolTip(int row) const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

signals:
    // The user clicked a row or moved the selection with the keyboard.
    void userSelected();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int rowCount() const;
    int visibleRows() const;  // rows that fit wholly
};

}  // namespace quarrow::ui

#pragma once
// The strings window's table: rows of one fixed height under a header of
// columns. A lean item view rather than QTableView, for the reason the
// result list is one (row_list_view.h): QTableView's row header keeps an
// entry per row and walks them all whenever the number of rows changes,
// which holds the window for a second at tens of millions of strings;
// here row i simply sits at i row heights, and a filter that narrows fifty
// million strings to ten costs nothing but the paint. The header is a
// QHeaderView over the few columns: it sizes, clicks and shows the sort.

#include <QAbstractItemView>

class QHeaderView;

namespace quarrow::ui {

class StringsTableView final : public QAbstractItemView {
    Q_OBJECT
public:
    explicit StringsTableView(QWidget* parent = nullptr);

    QHeaderView* horizontalHeader() const { return header_; }
    int rowHeight() const;

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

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
    bool event(QEvent* event) override;

private:
    int rowCount() const;
    int columnCount() const;
    int topRow() const;
    int visibleRows() const;  // rows that fit wholly

    QHeaderView* header_;
};

}  // namespace quarrow::ui

#pragma once
// Lets screen readers read the strings table: an accessible table whose
// cells are named by their text and whose columns by their headers. Cells
// are made only when asked for, so a table of fifty million strings costs
// nothing until a reader walks it.

#include <QAccessibleWidget>
#include <QHash>

namespace quarrow::ui {

class StringsTableView;

class StringsTableAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit StringsTableAccessible(StringsTableView* view);
    ~StringsTableAccessible() override;

    // The factory for QAccessible::installFactory.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int /*column*/) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int /*column*/) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int /*column*/) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    StringsTableView* view() const;

private:
    // Forgets the cells made so far: the rows they stood for changed.
    void dropCells();

    mutable QHash<qint64, QAccessible::Id> cells_;  // by row * columns + column
};

}  // namespace quarrow::ui

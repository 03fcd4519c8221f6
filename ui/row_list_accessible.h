#pragma once
// Lets screen readers read the result list: the list is an accessible list
// and each row an accessible list item whose name is the row's text. Row
// items are made only when asked for.

#include <QAccessibleWidget>
#include <QHash>

namespace quarrow::ui {

class RowListView;

class RowListAccessible final : public QAccessibleWidget {
public:
    explicit RowListAccessible(RowListView* view);
    ~RowListAccessible() override;

    // The factory for QAccessible::installFactory.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    RowListView* view() const;

private:
    mutable QHash<int, QAccessible::Id> rowItems_;
};

}  // namespace quarrow::ui

/*
 * Gives the result list an accessible tree: the view is a List whose children are row items, made
 * lazily by child() and cached by row number as registered accessible ids. Each RowItemAccessible
 * holds only a guarded pointer to the view and its row number. It reads name, description,
 * rectangle and state from the view and model each time it is asked, so its content follows the
 * list. The list's destructor deletes the items it registered.
 */
#include "ui/row_list_accessible.h"

#include "ui/row_list_view.h"

namespace quarrow::ui {
namespace {

// Has no QObject of its own (object() is null); it lives in the QAccessible registry by id and is
// removed by the list that made it.
class RowItemAccessible final : public QAccessibleInterface {
public:
    RowItemAccessible(RowListView* view, int row) : view_(view), row_(row) {}

    // Turns false when the view is destroyed (the QPointer goes null), its model is gone, or the
    // model shrinks below row_. Every getter below checks this first.
    bool isValid() const override { return view_ && view_->model() && row_ < view_->model()->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        // The row's text is its name; where it sits in the file, its description.
        if (t == QAccessible::Name)
            return view_->model()->index(row_, 0).data(Qt::DisplayRole).toString();
        if (t == QAccessible::Description)
            return view_->model()->index(row_, 0).data(Qt::ToolTipRole).toString();
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = view_->visualRect(view_->model()->index(row_, 0));
        // Accessibility wants screen coordinates, so the viewport-local rectangle is mapped to
        // global. A row scrolled out of view gives an empty rectangle.
        return r.isEmpty() ? QRect() : QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.focusable = true;
        if (!isValid())
            return s;
        // selected compares with the single selected row; invisible marks rows outside the
        // scrolled window, where visualRect is empty.
        s.selected = view_->selectedRow() == row_;
        s.focused = view_->hasFocus() && view_->currentIndex().row() == row_;
        s.invisible = view_->visualRect(view_->model()->index(row_, 0)).isEmpty();
        return s;
    }

    int row() const { return row_; }

private:
    QPointer<RowListView> view_;
    int row_;
};

}  // namespace

RowListAccessible::RowListAccessible(RowListView* view) : QAccessibleWidget(view, QAccessible::List) {}

RowListAccessible::~RowListAccessible()
{
    // Each cached item was registered with QAccessible; deleting by id removes it from the
    // registry and frees it.
    for (const QAccessible::Id id : std::as_const(rowItems_))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* RowListAccessible::create(const QString& /*className*/, QObject* object)
{
    // Returning null for any other object lets Qt try its other factories.
    if (auto* view = qobject_cast<RowListView*>(object))
        return new RowListAccessible(view);
    return nullptr;
}

RowListView* RowListAccessible::view() const
{
    return static_cast<RowListView*>(widget());
}

int RowListAccessible::childCount() const
{
    return view()->model() ? view()->model()->rowCount() : 0;
}

QAccessibleInterface* RowListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // A cached id is reused, so each row maps to one interface and one id however often it is
    // asked for.
    auto found = rowItems_.constFind(index);
    if (found != rowItems_.cend())
        return QAccessible::accessibleInterface(*found);
    auto* item = new RowItemAccessible(view(), index);
    rowItems_.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int RowListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // The role and parent checks stand in for a type check before the static_cast:
    // RowItemAccessible is the ListItem whose parent() is this list.
    if (child && child->role() == QAccessible::ListItem && child->parent() == this)
        return static_cast<const RowItemAccessible*>(child)->row();
    return -1;
}

QAccessibleInterface* RowListAccessible::childAt(int x, int y) const
{
    // x and y are screen coordinates; mapped into the viewport, they go through the view's
    // fixed-height hit test.
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(local);
    return index.isValid() ? child(index.row()) : nullptr;
}

}  // namespace quarrow::ui

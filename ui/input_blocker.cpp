/*
 * Implements InputBlocker as an application-wide event filter, installed in the constructor and
 * removed in the destructor, so the blocking lasts exactly as long as the object. Each input or
 * activation event is traced to its target: a widget by its top-level window, an action by its
 * parent chain (shortcuts only), and the QWindow itself for events other than keys. Events for
 * other windows pass untouched.
 */
#include "ui/input_blocker.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace quarrow::ui {
namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Walks up the parent chain, so an action owned by a menu inside the window still counts as the
// window's.
bool isWithin(QObject* object, QWidget* window)
{
    for (; object != nullptr; object = object->parent()) {
        if (object == window)
            return true;
    }
    return false;
}

}  // namespace

InputBlocker::InputBlocker(QWidget* window, QWidget* dialog) : window_(window), dialog_(dialog)
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::WindowActivate && !isUserInput(type))
        return false;
    const bool isKey = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    bool forWindow = false;
    if (auto* widget = qobject_cast<QWidget*>(watched))
        forWindow = widget->window() == window_;
    else if (auto* action = qobject_cast<QAction*>(watched))
        // Menu shortcuts are delivered to their action, not to a widget.
        forWindow = type == QEvent::Shortcut && action->parent() != nullptr &&
                    isWithin(action->parent(), window_);
    else if (auto* window = qobject_cast<QWindow*>(watched))
        // Keys pass the window level and are handed on at the widget level.
        forWindow = !isKey && window == window_->windowHandle();
    if (!forWindow)
        return false;
    // Activation is still let through after the dialog is raised, so the window becomes active as
    // usual; a mouse press is swallowed after raising it.
    if (type == QEvent::WindowActivate || type == QEvent::MouseButtonPress) {
        dialog_->raise();
        dialog_->activateWindow();
        return type != QEvent::WindowActivate;
    }
    // The key event is delivered to the dialog and then consumed, so the window never handles it
    // as well.
    if (isKey)
        QCoreApplication::sendEvent(dialog_, event);
    return true;
}

}  // namespace quarrow::ui

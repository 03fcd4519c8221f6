#pragma once
// While it lives, the user's input to one window (mouse, keys, wheel,
// shortcuts, context menus) is dropped, except that keys go to the dialog
// in front, as they would to a modal one, and clicking or activating the
// window brings that dialog back to the front; painting and closing still
// go through. A modal dialog would block input as well, but Qt then also
// refuses to close the blocked window, and closing the main window must
// stay a way to stop a long scan.

#include <QObject>

class QWidget;

namespace quarrow::ui {

class InputBlocker final : public QObject {
public:
    InputBlocker(QWidget* window, QWidget* dialog);
    ~InputBlocker() override;
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QWidget* dialog_;
};

}  // namespace quarrow::ui

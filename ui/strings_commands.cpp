// View > Strings...: the strings mode's window, beside this one.

#include "ui/strings_window.h"
#include "ui/tform1.h"

namespace quarrow::ui {

void TForm1::showStringsWindow()
{
    if (!stringsWindow_)
        stringsWindow_ = new StringsWindow(*this);
    stringsWindow_->show();
    stringsWindow_->raise();
    stringsWindow_->activateWindow();
}

}  // namespace quarrow::ui

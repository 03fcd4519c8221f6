// View menu: the list's font size, "reset", choosing a row, the strings
// window, and whether scans look inside compressed data.

#include "ui/captions.h"
#include "ui/font_size_box.h"
#include "ui/row_list_model.h"
#include "ui/row_list_view.h"
#include "ui/strings_window.h"
#include "ui/tform1.h"

#include <QAction>
#include <QPushButton>

#include <algorithm>

namespace quarrow::ui {

void TForm1::Button4Click()
{
    Button1->setText(captions::kOpenFileAfterReset);
    Button3->setText(captions::kSaveResultAfterReset);
    core_.reset();
    showStoredRows();
    setLineIndicator(0);
}

void TForm1::ListBox1Click()
{
    setLineIndicator(ListBox1->selectedRow());
}

void TForm1::SpinEdit1Change()
{
    QFont font = ListBox1->font();
    // A typed 0 or negative size has no Qt counterpart; 1 point is the smallest.
    font.setPointSize(std::max(1, SpinEdit1->typedValue()));
    ListBox1->setFont(font);
    ListBox1->viewport()->update();
}

// The box's own arrows: one step, never past 8 or 16.
void TForm1::biggerFont()
{
    SpinEdit1->stepUp();
}

void TForm1::smallerFont()
{
    SpinEdit1->stepDown();
}

void TForm1::normalFont()
{
    SpinEdit1->setValue(FontSizeBox::kMinimum);
}

void TForm1::showStringsWindow()
{
    if (!stringsWindow_)
        stringsWindow_ = new StringsWindow(*this);
    stringsWindow_->show();
    stringsWindow_->raise();
    stringsWindow_->activateWindow();
}

std::optional<DecodeSettings> TForm1::lookInsideSettings() const
{
    if (!inflateAction_->isChecked())
        return std::nullopt;
    return DecodeSettings{};
}

bool TForm1::mapsFiles() const
{
    return mapFilesAction_->isChecked();
}

}  // namespace quarrow::ui

// View commands: "exit", "reset", choosing a row, the list's font size.

#include "ui/captions.h"
#include "ui/font_size_box.h"
#include "ui/row_list_model.h"
#include "ui/row_list_view.h"
#include "ui/tform1.h"

#include <QPushButton>

#include <algorithm>

namespace quarrow::ui {

void TForm1::Button2Click()
{
    close();
}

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

}  // namespace quarrow::ui

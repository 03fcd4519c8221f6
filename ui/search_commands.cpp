// Search commands: "search" and "new search".

#include "row_list_view.h"
#include "row_search.h"
#include "tform1.h"

#include <QLineEdit>

namespace quarrow::ui {

void TForm1::Button5Click()
{
    ListBox1->setFocus();
    const QByteArray text = Edit1->text().toUtf8();
    const auto found = search(rows_, LastLine, SearchStart, std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                              [this](std::string_view caption) { showCaption(Button5, caption); });
    if (found)
        ListBox1->selectRow(static_cast<int>(*found));
    setLineIndicator(ListBox1->selectedRow());
}

void TForm1::Button6Click()
{
    newSearch(SearchStart, [this](std::string_view caption) { showCaption(Button5, caption); });
    if (rows_.rowCount() > 0)
        ListBox1->selectRow(0);
    ListBox1->setFocus();
    setLineIndicator(0);
}

}  // namespace quarrow::ui

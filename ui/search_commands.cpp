// Search commands: "search" and "new search".

#include "ui/captions.h"
#include "ui/row_list_view.h"
#include "ui/tform1.h"

#include <QLineEdit>
#include <QPushButton>

namespace quarrow::ui {

void TForm1::Button5Click()
{
    ListBox1->setFocus();
    showCaption(Button5, captions::kBusy);
    const QByteArray text = Edit1->text().toUtf8();
    // A missing row throws here and leaves "busy" showing.
    const SearchOutcome outcome =
        core_.search(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    switch (outcome.result) {
    case SearchResult::StoppedAtOnce:
        // Nothing was examined, so the indicator keeps what it shows.
        showCaption(Button5, captions::kNotFound);
        return;
    case SearchResult::Found:
        ListBox1->selectRow(static_cast<int>(outcome.row));
        showCaption(Button5, captions::kFoundSearchAgain);
        break;
    case SearchResult::NotFound:
        showCaption(Button5, captions::kNotFound);
        break;
    }
    setLineIndicator(ListBox1->selectedRow());
}

void TForm1::Button6Click()
{
    core_.newSearch();
    showCaption(Button5, captions::kSearch);
    if (core_.rows().rowCount() > 0)
        ListBox1->selectRow(0);
    ListBox1->setFocus();
    setLineIndicator(0);
}

}  // namespace quarrow::ui

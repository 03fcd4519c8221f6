// Edit menu: copying rows and offsets, "Go to offset...", and finding:
// the search box, "search" (Find next) and "new search".

#include "core/background_run.h"
#include "core/place_text.h"
#include "ui/captions.h"
#include "ui/dialogs.h"
#include "ui/error_text.h"
#include "ui/row_list_view.h"
#include "ui/tform1.h"
#include "ui/wait_with_progress.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace quarrow::ui {

void TForm1::copySelectedRow()
{
    const int row = ListBox1->selectedRow();
    if (!core_.rows().hasRow(row))
        return;
    const std::string_view text = core_.rows().row(row);
    QGuiApplication::clipboard()->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void TForm1::copyAllRows()
{
    const RowStore& rows = core_.rows();
    // After "reset" LastLine may count rows the list no longer holds.
    const std::int64_t last = std::min(core_.LastLine(), rows.rowCount() - 1);
    if (last < 0)
        return;
    // One byte array filled in one pass over the store, on a worker: the
    // rows may be millions. They are plain ASCII, so the array is handed
    // over as text without a wide copy.
    QByteArray text;
    bool complete = false;
    core::BackgroundRun work([&](core::RunControl& control) {
        text = QByteArray(static_cast<qsizetype>(rows.rowBegin(last + 1) + static_cast<std::uint64_t>(last)),
                          Qt::Uninitialized);
        char* out = text.data();
        for (std::int64_t i = 0; i <= last; ++i) {
            if (i > 0)
                *out++ = '\n';
            const std::string_view row = rows.row(i);
            std::memcpy(out, row.data(), row.size());
            out += row.size();
            if (i % 65536 == 0) {
                if (control.cancelled())
                    return;
                control.report(static_cast<std::uint64_t>(out - text.data()), i, text.size());
            }
        }
        complete = true;
    });
    activeScan_ = &work;
    waitWithProgress(this, work, QStringLiteral("CopyProgress"), programTitle(), [&work](QProgressDialog& progress) {
        const core::RunControl::Snapshot p = work.progress();
        progress.setLabelText(tr("Copying rows..."));
        progress.setRange(0, 1000);
        progress.setValue(static_cast<int>(1000 * p.share()));
    });
    activeScan_ = nullptr;
    if (closeAfterScan_)
        QTimer::singleShot(0, this, &QWidget::close);
    work.rethrowFailure();
    if (!complete)
        return;
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), text);
    QGuiApplication::clipboard()->setMimeData(mime);
}

void TForm1::copyOffset()
{
    const int row = ListBox1->selectedRow();
    if (!core_.rows().hasRow(row))
        return;
    const core::FileSpot spot{core_.rows().offset(row), core_.rows().streamOffset(row)};
    QGuiApplication::clipboard()->setText(QString::fromStdString(core::placeText(spot, OffsetRadix::Hex)));
}

void TForm1::goToOffset()
{
    const std::optional<QString> text = dialogs_.askText(
        this, tr("Go to offset"),
        tr("Offset in the file (decimal, or hex after 0x or $);\n"
           "inside compressed data, the stream's offset + the offset in its output (0x1DB+0x5F0):"));
    if (!text)
        return;
    const QByteArray typed = text->toUtf8();
    const std::int64_t row = core_.rowAtOffset(std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())));
    if (row < 0)
        return;
    showRow(row);
    ListBox1->setFocus();
}

void TForm1::showRow(std::int64_t row)
{
    ListBox1->selectRow(static_cast<int>(row));
    // As a click on the row does.
    setLineIndicator(row);
}

void TForm1::focusSearchBox()
{
    Edit1->setFocus(Qt::ShortcutFocusReason);
    Edit1->selectAll();
}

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

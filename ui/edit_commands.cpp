// Edit commands: copying rows and going to the search box.

#include "row_list_view.h"
#include "tform1.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>

#include <algorithm>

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
    // One byte array in one pass over the store; rows are plain ASCII, so
    // it is handed over as text without a wide copy.
    QByteArray text;
    text.reserve(static_cast<qsizetype>(rows.rowBegin(last + 1) + static_cast<std::uint64_t>(last)));
    for (std::int64_t i = 0; i <= last; ++i) {
        if (i > 0)
            text.append('\n');
        const std::string_view row = rows.row(i);
        text.append(row.data(), static_cast<qsizetype>(row.size()));
    }
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), text);
    QGuiApplication::clipboard()->setMimeData(mime);
}

void TForm1::focusSearchBox()
{
    Edit1->setFocus(Qt::ShortcutFocusReason);
    Edit1->selectAll();
}

}  // namespace quarrow::ui

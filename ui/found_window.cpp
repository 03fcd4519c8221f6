/*
 * Builds and drives the Found window. show() fills a two-column tree from a StringMarks: one
 * top-level row for each kind with a nonzero count, and under it up to kMostValuesShown value
 * rows, each tagged with its kind index and a value flag. Choosing a value row maps that tag and
 * the row's position back into the same StringMarks, then passes the kind and value to the Choose
 * callback. exportCounts writes the counts through a QSaveFile from a worker thread while a
 * progress dialog waits. The window keeps only a pointer to the marks, so they must outlive it or
 * be shown again.
 */
#include "ui/found_window.h"

#include "find/find_kinds.h"
#include "ui/dialogs.h"
#include "ui/wait_with_progress.h"

#include "base/messages.h"
#include "core/background_run.h"
#include "io/buffered_writer.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quarrow::ui {
namespace {

// Item data: the kind, and whether the row is a value (not the kind's own row).
constexpr int kKindRole = Qt::UserRole;
// The "... more values" line gets neither role, so its value flag reads false and chosen ignores
// it, just as it ignores kind rows.
constexpr int kValueRole = Qt::UserRole + 1;

// Kind names and summaries are taken byte for byte as Latin-1, while found values are read as
// UTF-8 in show().
QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

FoundWindow::FoundWindow(QWidget* parent, Dialogs& dialogs, Choose choose)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), choose_(std::move(choose))
{
    setObjectName("FoundWindow");
    setWindowTitle(tr("Found"));
    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName("FoundSummary");
    summaryLabel->setAccessibleDescription(tr("What was found"));
    tree = new QTreeWidget(this);
    tree->setObjectName("FoundTree");
    tree->setAccessibleName(tr("Kinds and values found"));
    tree->setColumnCount(2);
    tree->setHeaderLabels({tr("Kind / value"), tr("Count")});
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    tree->setUniformRowHeights(true);
    exportButton = new QPushButton(tr("&Export..."), this);
    exportButton->setObjectName("FoundExport");
    exportButton->setAccessibleName(tr("Export the counts"));
    auto* hint = new QLabel(tr("Choose a value to show its strings."), this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hint, 1);
    bottom->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summaryLabel);
    layout->addWidget(tree, 1);
    layout->addLayout(bottom);
    resize(520, 560);

    // Both moving the current item and activating it call chosen, so stepping through values with
    // the arrow keys follows them in the strings window.
    connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { chosen(item); });
    connect(tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { chosen(item); });
    connect(exportButton, &QPushButton::clicked, this, &FoundWindow::exportCounts);
}

void FoundWindow::show(const core::StringMarks& marks)
{
    marks_ = &marks;
    // Signals stay blocked while the tree is cleared and refilled, so the current-item changes
    // made during the rebuild never reach chosen.
    const QSignalBlocker quiet(tree);
    tree->clear();
    const QLocale locale;
    std::uint64_t total = 0;
    int kinds = 0;
    // Kinds are visited in index order, and a kind with zero finds gets no row at all, values
    // included.
    for (std::size_t k = 0; k < kFindKindCount; ++k) {
        if (marks.finds[k] == 0)
            continue;
        const auto kind = static_cast<FindKind>(k);
        total += marks.finds[k];
        ++kinds;
        auto* kindItem = new QTreeWidgetItem(tree, {latin1(kindName(kind)),
                                                    locale.toString(static_cast<qulonglong>(marks.finds[k]))});
        kindItem->setData(0, kKindRole, static_cast<int>(k));
        kindItem->setData(0, kValueRole, false);
        kindItem->setToolTip(0, latin1(definitionOf(kind).summary));
        const std::vector<core::FoundValue>& values = marks.values[k];
        // With 7000 values, the first 5000 get rows and one more line reads "... and 2,000 more
        // values" (digit grouping follows the locale).
        const std::size_t shown = std::min(values.size(), kMostValuesShown);
        for (std::size_t v = 0; v < shown; ++v) {
            const std::string& value = values[v].value;
            auto* item = new QTreeWidgetItem(
                kindItem, {QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())),
                           locale.toString(static_cast<qulonglong>(values[v].count))});
            item->setData(0, kKindRole, static_cast<int>(k));
            item->setData(0, kValueRole, true);
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
        if (values.size() > shown)
            new QTreeWidgetItem(kindItem, {tr("... and %1 more values").arg(locale.toString(
                                               static_cast<qulonglong>(values.size() - shown)))});
        kindItem->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    // %n picks the plural form from the number of kinds, and %1 is the grand total of finds,
    // grouped by the locale.
    summaryLabel->setText(total == 0 ? tr("Nothing found in these strings.")
                                     : tr("%1 finds of %n kind(s)", nullptr, kinds)
                                           .arg(locale.toString(static_cast<qulonglong>(total))));
    // Export is offered only when something was found.
    exportButton->setEnabled(total != 0);
}

void FoundWindow::chosen(QTreeWidgetItem* item)
{
    if (!item || !item->data(0, kValueRole).toBool() || !marks_)
        return;
    const auto k = static_cast<std::size_t>(item->data(0, kKindRole).toInt());
    // A value row's position under its kind equals its index in values, because the value rows are
    // added first and in order, and the "more" line only after them.
    const auto row = static_cast<std::size_t>(item->parent()->indexOfChild(item));
    // The counts may have changed under the tree (a new run); its own text stands.
    if (k >= kFindKindCount || row >= marks_->values[k].size())
        return;
    choose_(static_cast<FindKind>(k), marks_->values[k][row].value);
}

void FoundWindow::exportCounts()
{
    if (!marks_)
        return;
    const QStringList filters{tr("CSV (*.csv)"), tr("JSON Lines (*.jsonl)")};
    const std::optional<SaveChoice> choice = dialogs_.saveFileAndFilter(this, {filters, QDir::homePath()});
    if (!choice)
        return;
    // Filter index 1 is the second entry, JSON Lines; any other index writes CSV.
    const RecordFormat format = choice->filter == 1 ? RecordFormat::Json : RecordFormat::Csv;
    QSaveFile file(choice->path);
    // Unbuffered, because the worker writes through the raw descriptor with its own BufferedWriter
    // and not through QSaveFile's buffer.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        dialogs_.showError(this, windowTitle(), file.errorString());
        return;
    }
    // Millions of distinct values take a while: written on a worker.
    const core::StringMarks& marks = *marks_;
    bool complete = false;
    // QSaveFile still owns this descriptor; the commit or cancel happens on this thread, only
    // after the wait has ended.
    const int descriptor = file.handle();
    core::BackgroundRun work([&marks, format, &complete, descriptor](core::RunControl& control) {
        BufferedWriter out(descriptor);
        complete = core::writeFoundCounts(marks, format, out, control);
        out.flush();
    });
    const QLocale locale;
    // A range of 0..0 shows a busy bar, since the total number of values to write is not tracked
    // here; the label reports how many have been written.
    waitWithProgress(this, work, QStringLiteral("FoundExportProgress"), windowTitle(), [&](QProgressDialog& progress) {
        const core::RunControl::Snapshot p = work.progress();
        progress.setRange(0, 0);
        progress.setLabelText(tr("%1 values written").arg(locale.toString(static_cast<qulonglong>(p.done))));
    });
    QString error;
    // A failure inside the worker surfaces here first. The file is committed only when
    // writeFoundCounts returned true.
    try {
        work.rethrowFailure();
        if (complete && !file.commit())
            error = file.errorString();
    } catch (const std::bad_alloc&) {
        error = QString::fromLatin1(messages::kOutOfMemory.data(), static_cast<qsizetype>(messages::kOutOfMemory.size()));
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    // A cancelled or failed write, or any error, discards the temporary file, so an existing file
    // at that path keeps its old contents.
    if (!complete || !error.isEmpty())
        file.cancelWriting();
    if (!error.isEmpty())
        dialogs_.showError(this, windowTitle(), error);
}

}  // namespace quarrow::ui

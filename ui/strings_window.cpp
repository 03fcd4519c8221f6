#include "ui/strings_window.h"

#include "ui/dialogs.h"
#include "ui/error_text.h"
#include "base/messages.h"
#include "ui/wait_with_progress.h"
#include "ui/row_at_offset.h"
#include "ui/row_list_view.h"
#include "strings/string_records.h"
#include "ui/strings_worker.h"
#include "ui/tform1.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarrow::ui {
namespace {

// Up to this many strings the table follows every key typed into the
// filter; above it, it waits for a pause in the typing.
constexpr std::size_t kInstantFilterLimit = 200'000;
constexpr int kFilterPauseMs = 250;
// Export writes in pieces of about this size.
constexpr std::size_t kExportChunk = std::size_t{1} << 20;
// The offset radixes in the order of the "Offsets in" box's items.
constexpr OffsetRadix kRadixChoices[] = {OffsetRadix::Hex, OffsetRadix::Decimal, OffsetRadix::Octal};

void showProgress(QProgressDialog& dialog, const StringsWorker::Snapshot& p, bool inflating)
{
    QString found = QStringLiteral("%1 strings").arg(QLocale().toString(static_cast<qlonglong>(p.stringsFound)));
    if (inflating)
        found += QStringLiteral("\nLooking inside compressed data");
    showReadProgress(dialog, p.bytesRead, p.totalBytes, found);
}

QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

template <typename Widget>
Widget* named(Widget* widget, const char* objectName, const QString& accessibleName)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(accessibleName);
    return widget;
}

}  // namespace

StringsWindow::StringsWindow(TForm1& form)
    : QWidget(&form, Qt::Window), form_(form), dialogs_(form.dialogs())
{
    setObjectName("StringsWindow");
    setWindowTitle(tr("Strings"));
    buildControls();
    resize(760, 520);
    updateFileLabel();
    updateCount();
}

StringsWindow::~StringsWindow() = default;

void StringsWindow::buildControls()
{
    openButton = named(new QPushButton(tr("&Open..."), this), "StringsOpen", tr("Open a file"));
    fileLabel = named(new QLabel(this), "StringsFile", tr("File"));
    fileLabel->setTextFormat(Qt::PlainText);
    fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    minLengthBox = named(new QSpinBox(this), "StringsMinLength", tr("Minimum length"));
    minLengthBox->setRange(1, 1'000'000);
    minLengthBox->setValue(4);
    auto* minLengthLabel = new QLabel(tr("&Minimum length:"), this);
    minLengthLabel->setBuddy(minLengthBox);
    singleBox = named(new QCheckBox(tr("8-bit (&s)"), this), "StringsSingle", tr("8-bit strings"));
    singleBox->setChecked(true);
    utf16leBox = named(new QCheckBox(tr("UTF-16LE (&l)"), this), "StringsUtf16Le", tr("UTF-16 little-endian strings"));
    utf16beBox = named(new QCheckBox(tr("UTF-16BE (&b)"), this), "StringsUtf16Be", tr("UTF-16 big-endian strings"));
    characterSetBox = named(new QComboBox(this), "StringsCharacterSet", tr("Characters"));
    characterSetBox->addItems({tr("Letters, digits and the main window's ticked symbols"),
                               tr("Printable (as GNU strings)")});
    auto* characterSetLabel = new QLabel(tr("C&haracters:"), this);
    characterSetLabel->setBuddy(characterSetBox);
    runButton = named(new QPushButton(tr("&Find strings"), this), "StringsRun", tr("Find strings"));
    runButton->setDefault(true);

    filterEdit = named(new QLineEdit(this), "StringsFilter", tr("Filter"));
    filterEdit->setPlaceholderText(tr("Show only strings containing..."));
    filterEdit->setClearButtonEnabled(true);
    auto* filterLabel = new QLabel(tr("F&ilter:"), this);
    filterLabel->setBuddy(filterEdit);
    caseBox = named(new QCheckBox(tr("&Case"), this), "StringsCase", tr("Case-sensitive filter"));
    regexBox = named(new QCheckBox(tr("&Regex"), this), "StringsRegex", tr("Filter is a regular expression"));
    radixBox = named(new QComboBox(this), "StringsRadix", tr("Offsets in"));
    radixBox->addItems({tr("Hex"), tr("Decimal"), tr("Octal")});
    auto* radixLabel = new QLabel(tr("O&ffsets:"), this);
    radixLabel->setBuddy(radixBox);
    filterError = named(new QLabel(this), "StringsFilterError", tr("Filter error"));
    filterError->setTextFormat(Qt::PlainText);
    filterError->setWordWrap(true);
    filterError->hide();

    model_ = new StringsTableModel(this);
    table = named(new QTableView(this), "StringsTable", tr("Strings"));
    table->setModel(model_);
    table->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setCornerButtonEnabled(false);
    // Rows of one fixed height: the view never measures a row.
    QHeaderView* rows = table->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(table->fontMetrics().height() + 4);
    rows->hide();
    QHeaderView* columns = table->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(true);
    columns->setSortIndicator(StringsTableModel::OffsetColumn, Qt::AscendingOrder);
    // Before the view's own connection, so the cursor changes before the sort.
    connect(columns, &QHeaderView::sortIndicatorChanged, this, &StringsWindow::showBusyWhileLarge);
    columns->resizeSection(StringsTableModel::OffsetColumn, 130);
    columns->resizeSection(StringsTableModel::EncodingColumn, 90);
    columns->resizeSection(StringsTableModel::LengthColumn, 70);
    table->setSortingEnabled(true);

    countLabel = named(new QLabel(this), "StringsCount", tr("Count"));
    statusLabel = named(new QLabel(this), "StringsStatus", tr("Status"));
    statusLabel->setTextFormat(Qt::PlainText);
    copyButton = named(new QPushButton(tr("Cop&y"), this), "StringsCopy", tr("Copy the selected strings"));
    copyWithOffsetsButton = named(new QPushButton(tr("Copy &with offsets"), this), "StringsCopyWithOffsets",
                                  tr("Copy the selected strings with their offsets"));
    exportButton = named(new QPushButton(tr("&Export..."), this), "StringsExport", tr("Export the strings shown"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(openButton);
    fileRow->addWidget(fileLabel, 1);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(minLengthLabel);
    runRow->addWidget(minLengthBox);
    runRow->addSpacing(12);
    runRow->addWidget(singleBox);
    runRow->addWidget(utf16leBox);
    runRow->addWidget(utf16beBox);
    runRow->addSpacing(12);
    runRow->addWidget(characterSetLabel);
    runRow->addWidget(characterSetBox, 1);
    runRow->addWidget(runButton);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(filterEdit, 1);
    filterRow->addWidget(caseBox);
    filterRow->addWidget(regexBox);
    filterRow->addSpacing(12);
    filterRow->addWidget(radixLabel);
    filterRow->addWidget(radixBox);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(countLabel);
    bottomRow->addSpacing(12);
    bottomRow->addWidget(statusLabel, 1);
    bottomRow->addWidget(copyButton);
    bottomRow->addWidget(copyWithOffsetsButton);
    bottomRow->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(runRow);
    layout->addLayout(filterRow);
    layout->addWidget(filterError);
    layout->addWidget(table, 1);
    layout->addLayout(bottomRow);

    // Ctrl+C in the table copies the selected texts, not only the current cell.
    auto* copy = new QAction(tr("&Copy"), table);
    copy->setObjectName("actionStringsCopy");
    copy->setShortcuts(QKeySequence::keyBindings(QKeySequence::Copy));
    copy->setShortcutContext(Qt::WidgetShortcut);
    auto* copyOffsets = new QAction(tr("Copy &with offsets"), table);
    copyOffsets->setObjectName("actionStringsCopyWithOffsets");
    auto* exportAll = new QAction(tr("&Export..."), table);
    table->addActions({copy, copyOffsets, exportAll});
    table->setContextMenuPolicy(Qt::ActionsContextMenu);

    filterTimer_ = new QTimer(this);
    filterTimer_->setSingleShot(true);
    filterTimer_->setInterval(kFilterPauseMs);

    connect(openButton, &QPushButton::clicked, this, &StringsWindow::openFile);
    connect(runButton, &QPushButton::clicked, this, &StringsWindow::run);
    connect(copyButton, &QPushButton::clicked, this, &StringsWindow::copySelected);
    connect(copy, &QAction::triggered, this, &StringsWindow::copySelected);
    connect(copyWithOffsetsButton, &QPushButton::clicked, this, &StringsWindow::copyWithOffsets);
    connect(copyOffsets, &QAction::triggered, this, &StringsWindow::copyWithOffsets);
    connect(exportButton, &QPushButton::clicked, this, &StringsWindow::exportShown);
    connect(exportAll, &QAction::triggered, this, &StringsWindow::exportShown);
    connect(filterEdit, &QLineEdit::textChanged, this, &StringsWindow::filterChanged);
    connect(caseBox, &QCheckBox::toggled, this, &StringsWindow::applyFilter);
    connect(regexBox, &QCheckBox::toggled, this, &StringsWindow::applyFilter);
    connect(filterTimer_, &QTimer::timeout, this, &StringsWindow::applyFilter);
    connect(radixBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { model_->setRadix(kRadixChoices[i]); });
    connect(table, &QTableView::activated, this, &StringsWindow::showInMainWindow);
    connect(model_, &QAbstractItemModel::modelReset, this, &StringsWindow::updateCount);
}

QString StringsWindow::sourceFile() const
{
    if (ownFile_)
        return *ownFile_;
    return QFile::decodeName(QByteArray::fromStdString(form_.core().SourceFile()));
}

void StringsWindow::showEvent(QShowEvent* event)
{
    // The main window may have opened another file since.
    updateFileLabel();
    QWidget::showEvent(event);
}

void StringsWindow::updateFileLabel()
{
    const QString path = sourceFile();
    if (path.isEmpty())
        fileLabel->setText(tr("No file: open one here or in the main window."));
    else if (ownFile_)
        fileLabel->setText(path);
    else
        fileLabel->setText(tr("%1 (the main window's file)").arg(path));
    setWindowTitle(path.isEmpty() ? tr("Strings") : tr("Strings - %1").arg(QFileInfo(path).fileName()));
}

void StringsWindow::updateCount()
{
    const QLocale locale;
    countLabel->setText(tr("%1 strings, %2 shown")
                            .arg(locale.toString(static_cast<qulonglong>(model_->totalCount())),
                                 locale.toString(static_cast<qulonglong>(model_->shownCount()))));
}

void StringsWindow::setStatus(const QString& text)
{
    statusLabel->setText(text);
}

void StringsWindow::reportError(std::string_view message)
{
    dialogs_.showError(this, programTitle(), errorBoxText(message));
}

void StringsWindow::filterChanged()
{
    if (model_->totalCount() <= kInstantFilterLimit)
        applyFilter();
    else
        filterTimer_->start();  // restarted by every key
}

void StringsWindow::showBusyWhileLarge()
{
    // Sorting or filtering millions of strings takes a moment; the cursor
    // says so until the event loop runs again.
    if (busy_ || model_->totalCount() <= kInstantFilterLimit)
        return;
    busy_ = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer::singleShot(0, this, [this] {
        QGuiApplication::restoreOverrideCursor();
        busy_ = false;
    });
}

void StringsWindow::applyFilter()
{
    filterTimer_->stop();
    showBusyWhileLarge();
    const QString error = model_->setFilter({filterEdit->text(), caseBox->isChecked(), regexBox->isChecked()});
    QPalette palette = filterEdit->palette();
    if (error.isEmpty()) {
        palette = QPalette();
        filterError->clear();
        filterError->hide();
        filterEdit->setToolTip({});
    } else {
        palette.setColor(QPalette::Base, QColor(255, 200, 200));
        const QString text = tr("Invalid regular expression: %1").arg(error);
        filterError->setText(text);
        filterError->show();
        filterEdit->setToolTip(text);
    }
    filterEdit->setPalette(palette);
}

void StringsWindow::openFile()
{
    const std::optional<QString> chosen = dialogs_.openFileName(this, {{tr("all files (*)")}, QDir::homePath()});
    if (!chosen)
        return;
    ownFile_ = *chosen;
    updateFileLabel();
    run();
}

void StringsWindow::run()
{
    if (activeScan_)
        return;
    const QString path = sourceFile();
    updateFileLabel();
    if (path.isEmpty()) {
        setStatus(tr("No file to read: open one."));
        return;
    }
    StringsOptions options;
    options.minLength = minLengthBox->value();
    options.single = singleBox->isChecked();
    options.utf16le = utf16leBox->isChecked();
    options.utf16be = utf16beBox->isChecked();
    if (!options.single && !options.utf16le && !options.utf16be) {
        setStatus(tr("Tick at least one encoding."));
        return;
    }
    options.printable = characterSetBox->currentIndex() == 1;
    options.symbols = form_.checkedSymbols();

    // The table must not read the store while the worker fills it.
    model_->showStore(nullptr);
    scannedFile_ = QFile::encodeName(path).toStdString();
    setStatus(tr("Reading %1...").arg(path));
    const std::optional<DecodeSettings> lookInside = form_.lookInsideSettings();
    StringsWorker worker(scannedFile_, options, store_, lookInside);
    activeScan_ = &worker;
    try {
        waitForScan(worker, lookInside.has_value());
    } catch (...) {
        worker.cancel();
        worker.join();
    }
    activeScan_ = nullptr;
    model_->showStore(&store_);
    // Notes such as a stream cut off at its limit come after the strings.
    if (!worker.notes().empty() && !closeAfterScan_) {
        QStringList notes;
        for (const std::string& note : worker.notes())
            notes.append(QString::fromStdString(note));
        dialogs_.showNote(this, programTitle(), notes.join(u'\n'));
    }
    if (closeAfterScan_) {
        closeAfterScan_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    try {
        worker.rethrowFailure();
        setStatus(worker.end() == StringsEnd::Cancelled ? tr("Cancelled: the strings found so far are shown.")
                                                        : tr("Finished."));
    } catch (const std::bad_alloc&) {
        setStatus(tr("Stopped: out of memory. The strings found so far are shown."));
        reportError(messages::kOutOfMemory);
    } catch (const std::exception& e) {
        setStatus(tr("Stopped: %1").arg(errorBoxText(e.what())));
        reportError(e.what());
    }
}

void StringsWindow::waitForScan(StringsWorker& worker, bool inflating)
{
    waitWithProgress(this, worker, QStringLiteral("StringsProgress"), windowTitle(),
                     [&worker, inflating](QProgressDialog& progress) {
                         showProgress(progress, worker.progress(), inflating);
                     });
}

void StringsWindow::closeEvent(QCloseEvent* event)
{
    if (activeScan_) {
        // Stop the run first; it closes the window once it has collected the thread.
        activeScan_->cancel();
        closeAfterScan_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

QStringList StringsWindow::selectedLines(bool withOffsets) const
{
    // From the selection's ranges, not its index list: selecting all of
    // five million rows is a single range.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : table->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(rows.size()));
    const StringStore* store = model_->store();
    for (const int row : rows) {
        if (!store || row >= model_->rowCount())
            continue;
        const std::uint32_t i = model_->storeIndex(row);
        const QString text = latin1(store->text(i));
        lines << (withOffsets ? model_->offsetText(store->offset(i)) + u'\t' + text : text);
    }
    return lines;
}

void StringsWindow::copySelected()
{
    const QStringList lines = selectedLines(false);
    if (lines.isEmpty()) {
        setStatus(tr("Nothing selected to copy."));
        return;
    }
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
    setStatus(tr("%n string(s) copied.", nullptr, static_cast<int>(lines.size())));
}

void StringsWindow::copyWithOffsets()
{
    const QStringList lines = selectedLines(true);
    if (lines.isEmpty()) {
        setStatus(tr("Nothing selected to copy."));
        return;
    }
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
    setStatus(tr("%n string(s) copied with offsets.", nullptr, static_cast<int>(lines.size())));
}

void StringsWindow::exportShown()
{
    const QStringList filters{tr("CSV (*.csv)"), tr("JSON Lines (*.jsonl)")};
    const std::optional<SaveChoice> choice = dialogs_.saveFileAndFilter(this, {filters, QDir::homePath()});
    if (!choice)
        return;
    const bool json = choice->filter == 1;
    const StringStore* store = model_->store();
    QSaveFile file(choice->path);
    try {
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error(file.errorString().toStdString());
        std::string chunk;
        const auto flush = [&] {
            if (file.write(chunk.data(), static_cast<qint64>(chunk.size())) != static_cast<qint64>(chunk.size()))
                throw std::runtime_error(file.errorString().toStdString());
            chunk.clear();
        };
        if (!json)
            chunk += kCsvHeader;
        for (std::size_t row = 0; store && row < model_->shownCount(); ++row) {
            const std::uint32_t i = model_->storeIndex(static_cast<int>(row));
            const FoundString string{store->offset(i), store->encoding(i), store->text(i)};
            if (json)
                appendJsonRecord(chunk, string);
            else
                appendCsvRecord(chunk, string);
            if (chunk.size() >= kExportChunk)
                flush();
        }
        flush();
        if (!file.commit())
            throw std::runtime_error(file.errorString().toStdString());
    } catch (const std::bad_alloc&) {
        file.cancelWriting();
        reportError(messages::kOutOfMemory);
        return;
    } catch (const std::exception& e) {
        file.cancelWriting();
        reportError(e.what());
        return;
    }
    setStatus(tr("%n string(s) exported to %1.", nullptr, static_cast<int>(model_->shownCount())).arg(choice->path));
}

void StringsWindow::showInMainWindow(const QModelIndex& index)
{
    const StringStore* store = model_->store();
    if (!index.isValid() || !store)
        return;
    const std::uint64_t offset = store->offset(model_->storeIndex(index.row()));
    if (form_.scanRunning()) {
        setStatus(tr("The main window is reading a file; try again when it has finished."));
        return;
    }
    if (form_.core().SourceFile().empty() ||
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(form_.core().SourceFile()))) !=
            QFileInfo(QFile::decodeName(QByteArray::fromStdString(scannedFile_)))) {
        setStatus(tr("The main window shows another file, so no row there holds this string."));
        return;
    }
    const int row = rowHoldingOffset(form_.core().rows(), offset);
    if (row < 0 || row >= form_.ListBox1->model()->rowCount()) {
        setStatus(tr("No row of the main window holds offset %1.").arg(model_->offsetText(offset)));
        return;
    }
    form_.ListBox1->selectRow(row);
    form_.setLineIndicator(row);
    setStatus(tr("Row %1 of the main window holds offset %2.").arg(row).arg(model_->offsetText(offset)));
}

}  // namespace quarrow::ui

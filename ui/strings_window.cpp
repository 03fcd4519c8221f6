/*
 * Runs the strings window: it builds the controls, keeps the file label in step with the main
 * window, and drives the core's sorting and filtering without holding up the window. Filter edits,
 * option boxes and header clicks all go to requestView. requestView either starts a StringsViewJob
 * that the core answers at once, or runs the job on a BackgroundRun. A generation counter lets
 * viewFinished drop the results of runs that were abandoned. Each entry of kStringsCommands
 * becomes both a button and a table context-menu action. Blocking runs go through runCommand,
 * which records activeRun_ so that a close request cancels the run and waits for it before
 * closing.
 */
#include "ui/strings_window.h"

#include "base/messages.h"
#include "ui/dialogs.h"
#include "ui/error_text.h"
#include "ui/found_window.h"
#include "ui/strings_encodings_box.h"
#include "ui/strings_mark_boxes.h"
#include "ui/strings_place_filter.h"
#include "ui/strings_table_model.h"
#include "ui/strings_table_view.h"
#include "ui/tform1.h"
#include "ui/wait_with_progress.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quarrow::ui {
namespace {

// How often the busy mark shows a running sort's or filter's progress.
constexpr int kBusyRefreshMs = 100;

// The commands over the strings shown: each is a button below the table and
// an entry of the table's context menu, with its keys there. A new command
// is one line here, its handler in strings_commands.cpp and what it asks of
// the strings core.
struct StringsCommand {
    const char* objectName;  // the button's; its menu entry's is "action" + this
    const char* text;
    const char* accessibleName;
    // UnknownKey gives no shortcut, because keyBindings returns an empty list for it.
    QKeySequence::StandardKey keys;
    // The StringsWindow member that holds this command's button; buildControls stores the new
    // button there, and connectControls reads it back.
    QPushButton* StringsWindow::*button;
    // Run both by the button and by the context-menu action.
    void (StringsWindow::*handler)();
};

// The order here is the order of the buttons in the bottom row and of the context-menu entries.
const StringsCommand kStringsCommands[] = {
    {"StringsCopy", QT_TR_NOOP("Cop&y"), QT_TR_NOOP("Copy the selected strings"), QKeySequence::Copy,
     &StringsWindow::copyButton, &StringsWindow::copySelected},
    {"StringsCopyWithOffsets", QT_TR_NOOP("Copy &with offsets"),
     QT_TR_NOOP("Copy the selected strings with their offsets"), QKeySequence::UnknownKey,
     &StringsWindow::copyWithOffsetsButton, &StringsWindow::copyWithOffsets},
    {"StringsExport", QT_TR_NOOP("&Export..."), QT_TR_NOOP("Export the strings shown"), QKeySequence::UnknownKey,
     &StringsWindow::exportButton, &StringsWindow::exportShown},
    {"StringsFound", QT_TR_NOOP("Fo&und..."), QT_TR_NOOP("Show the addresses, names and keys found"),
     QKeySequence::UnknownKey, &StringsWindow::foundButton, &StringsWindow::showFound},
};

template <typename Widget>
Widget* named(Widget* widget, const char* objectName, const QString& accessibleName)
{
    // Object names are ASCII literals, so reading them as Latin-1 keeps them unchanged.
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(accessibleName);
    return widget;
}

// A label whose text is what a screen reader reads as its name, and which
// says what it is in its description.
QLabel* caption(QWidget* parent, const char* objectName, const QString& description)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAccessibleDescription(description);
    // Plain text, so a path or an error message containing < or & is shown as written, not as
    // markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Keeps its place in the layout while hidden, so nothing moves when it shows.
template <typename Widget>
Widget* keepingPlace(Widget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    // Starts hidden; updateBusy shows it only while a sort or filter runs.
    widget->hide();
    return widget;
}

QString decodeName(const std::string& path)
{
    // Turns a path's bytes back into a QString with the file-name decoding QFile uses.
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

StringsWindow::StringsWindow(TForm1& form)
    : QWidget(&form, Qt::Window), form_(form), dialogs_(form.dialogs())
{
    setObjectName("StringsWindow");
    setWindowTitle(tr("Strings"));
    // Controls come first, because connectControls connects to widgets that buildControls made.
    buildControls();
    connectControls();
    resize(760, 520);
    // Both read the core and the labels, so they run once every control exists.
    updateFileLabel();
    updateCount();
}

StringsWindow::~StringsWindow()
{
    // The job, the table and its model read the core; they go before it,
    // not with the window's other children after it.
    viewRun_.reset();
    delete table;
    // The model goes after the table that shows it, so the view never holds a deleted model.
    delete model_;
}

void StringsWindow::buildControls()
{
    openButton = named(new QPushButton(tr("&Open..."), this), "StringsOpen", tr("Open a file"));
    fileLabel = caption(this, "StringsFile", tr("The file read"));
    fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Shown only when the main window opened another file since the run.
    newFileLabel = caption(this, "StringsNewFile", tr("The main window shows another file"));
    newFileLabel->hide();
    newFileButton = named(new QPushButton(tr("Find strings i&n it"), this), "StringsRunNewFile",
                          tr("Find the strings of the main window's file"));
    newFileButton->hide();

    minLengthBox = named(new QSpinBox(this), "StringsMinLength", tr("Minimum length"));
    // At least one character per string, starting at 4.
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
    encodingsBox = new StringsEncodingsBox(this);
    runButton = named(new QPushButton(tr("&Find strings"), this), "StringsRun", tr("Find strings"));
    runButton->setDefault(true);

    filterEdit = named(new QLineEdit(this), "StringsFilter", tr("Filter"));
    filterEdit->setPlaceholderText(tr("Show only strings containing..."));
    filterEdit->setClearButtonEnabled(true);
    auto* filterLabel = new QLabel(tr("F&ilter:"), this);
    filterLabel->setBuddy(filterEdit);
    caseBox = named(new QCheckBox(tr("&Case"), this), "StringsCase", tr("Case-sensitive filter"));
    regexBox = named(new QCheckBox(tr("&Regex"), this), "StringsRegex",
                     tr("Filter is a regular expression (RE2 syntax)"));
    scriptBox = named(new QComboBox(this), "StringsScriptFilter", tr("Script filter"));
    kindBox = named(new QComboBox(this), "StringsKindFilter", tr("Kind filter"));
    // Both boxes are filled from the core's marks; currentFilter reads the choices back through
    // chosenScript and chosenKinds.
    fillScriptBox(*scriptBox, core_.marks());
    fillKindBox(*kindBox, core_.marks());
    radixBox = named(new QComboBox(this), "StringsRadix", tr("Offsets in"));
    radixBox->addItems({tr("Hex"), tr("Decimal"), tr("Octal")});
    auto* radixLabel = new QLabel(tr("O&ffsets:"), this);
    radixLabel->setBuddy(radixBox);
    filterError = caption(this, "StringsFilterError", tr("Filter error"));
    filterError->setWordWrap(true);
    filterError->hide();

    // The model reads core_ by reference on every paint, which is why the destructor deletes it
    // explicitly.
    model_ = new StringsTableModel(core_, this);
    table = named(new StringsTableView(this), "StringsTable", tr("Strings"));
    table->setModel(model_);
    table->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header only shows the sort; the core sorts, off this thread.
    QHeaderView* columns = table->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(true);
    columns->setSectionsClickable(true);
    columns->setSortIndicatorShown(true);
    // Starts showing offset order, ascending. If the offset column is hidden, sectionOf gives -1,
    // which QHeaderView takes as no indicator.
    columns->setSortIndicator(model_->sectionOf(core::kOffsetColumn), Qt::AscendingOrder);
    // Starting widths by kind. Text keeps the default; as the last section it stretches to fill
    // the table.
    for (int section = 0; section < model_->columnCount(); ++section) {
        switch (core::stringsColumns()[model_->columnAt(section)].kind) {
        case core::CellKind::Offset:
            columns->resizeSection(section, 130);
            break;
        case core::CellKind::Name:
            // A Name column with words gets 110 pixels, and one without gets 90.
            columns->resizeSection(section, core::stringsColumns()[model_->columnAt(section)].words ? 110 : 90);
            break;
        case core::CellKind::Number:
            columns->resizeSection(section, 70);
            break;
        case core::CellKind::Text:
            break;
        case core::CellKind::Path:
            columns->resizeSection(section, 240);
            break;
        }
    }

    countLabel = caption(this, "StringsCount", tr("Strings found and shown"));
    busyLabel = keepingPlace(caption(this, "StringsBusy", tr("Sorting or filtering under way")));
    busyBar = keepingPlace(named(new QProgressBar(this), "StringsBusyBar", tr("Sorting or filtering progress")));
    busyBar->setRange(0, 100);
    busyBar->setMaximumWidth(120);
    stopButton = keepingPlace(named(new QPushButton(tr("S&top"), this), "StringsStop",
                                    tr("Stop sorting or filtering")));
    statusLabel = caption(this, "StringsStatus", tr("Status"));
    // Each new button is stored through the command's member pointer, so the layout and
    // connectControls find it through the same pointer.
    for (const StringsCommand& command : kStringsCommands)
        this->*command.button = named(new QPushButton(tr(command.text), this), command.objectName,
                                      tr(command.accessibleName));

    // Hidden until showView calls showFor with a multi-file or mapped store.
    placeFilter = new StringsPlaceFilter(this);
    placeFilter->hide();
    buildMenuBar();

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(openButton);
    fileRow->addWidget(fileLabel, 1);
    auto* newFileRow = new QHBoxLayout;
    newFileRow->addWidget(newFileLabel, 1);
    newFileRow->addWidget(newFileButton);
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
    filterRow->addWidget(scriptBox);
    filterRow->addWidget(kindBox);
    filterRow->addSpacing(12);
    filterRow->addWidget(radixLabel);
    filterRow->addWidget(radixBox);
    auto* busyRow = new QHBoxLayout;
    busyRow->addWidget(countLabel);
    busyRow->addSpacing(12);
    busyRow->addWidget(busyLabel);
    busyRow->addWidget(busyBar);
    busyRow->addWidget(stopButton);
    busyRow->addStretch(1);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(statusLabel, 1);
    for (const StringsCommand& command : kStringsCommands)
        bottomRow->addWidget(this->*command.button);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(fileRow);
    layout->addLayout(newFileRow);
    layout->addLayout(runRow);
    layout->addWidget(encodingsBox);
    layout->addLayout(filterRow);
    layout->addWidget(placeFilter);
    layout->addWidget(filterError);
    layout->addWidget(table, 1);
    layout->addLayout(busyRow);
    layout->addLayout(bottomRow);
}

void StringsWindow::connectControls()
{
    // The table's context menu; Ctrl+C there copies the selected texts,
    // not only the current cell.
    for (const StringsCommand& command : kStringsCommands) {
        // Parented to the table, so the action goes with the table.
        auto* action = new QAction(tr(command.text), table);
        action->setObjectName(QStringLiteral("action") + QString::fromLatin1(command.objectName));
        action->setShortcuts(QKeySequence::keyBindings(command.keys));
        // WidgetShortcut: the keys act only while the table has focus, so Ctrl+C in the filter
        // edit still copies the edit's own text.
        action->setShortcutContext(Qt::WidgetShortcut);
        table->addAction(action);
        // The button and the action run the same handler.
        connect(action, &QAction::triggered, this, command.handler);
        connect(this->*command.button, &QPushButton::clicked, this, command.handler);
    }
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    busyTimer_ = new QTimer(this);
    busyTimer_->setInterval(kBusyRefreshMs);

    connect(openButton, &QPushButton::clicked, this, &StringsWindow::openFile);
    connect(runButton, &QPushButton::clicked, this, &StringsWindow::run);
    connect(newFileButton, &QPushButton::clicked, this, &StringsWindow::run);
    connect(stopButton, &QPushButton::clicked, this, &StringsWindow::stopView);
    // Every filter change and each header click that moves the sort indicator goes through
    // requestView, which starts or queues a new view.
    connect(filterEdit, &QLineEdit::textChanged, this, &StringsWindow::requestView);
    connect(caseBox, &QCheckBox::toggled, this, &StringsWindow::requestView);
    connect(regexBox, &QCheckBox::toggled, this, &StringsWindow::requestView);
    connect(scriptBox, &QComboBox::currentIndexChanged, this, &StringsWindow::requestView);
    connect(kindBox, &QComboBox::currentIndexChanged, this, &StringsWindow::requestView);
    connect(placeFilter, &StringsPlaceFilter::changed, this, &StringsWindow::requestView);
    connect(table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, &StringsWindow::requestView);
    connect(radixBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        static constexpr OffsetRadix kRadixes[] = {OffsetRadix::Hex, OffsetRadix::Decimal,
                                                         OffsetRadix::Octal};
        // The clamp turns an index of -1 from an emptied box, or any index past the end, into a
        // valid radix.
        core_.setRadix(kRadixes[std::clamp(i, 0, 2)]);
        // Only the formatting changes, so no view job runs: the model repaints the offset cells.
        model_->radixChanged();
    });
    connect(table, &QAbstractItemView::activated, this, &StringsWindow::showInMainWindow);
    connect(busyTimer_, &QTimer::timeout, this, &StringsWindow::updateBusy);
    connect(&form_, &TForm1::fileShownChanged, this, &StringsWindow::mainWindowFileChanged);
}

QString StringsWindow::sourceFile() const
{
    return decodeName(core_.fileToRead(form_.core().SourceFile()));
}

void StringsWindow::showEvent(QShowEvent* event)
{
    updateFileLabel();
    QWidget::showEvent(event);
}

void StringsWindow::mainWindowFileChanged()
{
    // Followed at once, whether shown or not; the strings shown stay until
    // the user runs again.
    updateFileLabel();
}

void StringsWindow::updateFileLabel()
{
    const QString path = sourceFile();
    if (path.isEmpty())
        fileLabel->setText(tr("No file: open one here or in the main window."));
    else if (core_.ownOperands().size() > 1)
        fileLabel->setText(tr("%1 and %n more", nullptr, static_cast<int>(core_.ownOperands().size() - 1)).arg(path));
    else if (!core_.followsMainWindow())
        fileLabel->setText(path);
    else
        fileLabel->setText(tr("%1 (the main window's file)").arg(path));
    // The title shows only the file's name, not its folder.
    setWindowTitle(path.isEmpty() ? tr("Strings") : tr("Strings - %1").arg(QFileInfo(path).fileName()));

    // The main window now shows another file than the one the table's strings came from, so the
    // user is offered a new run.
    const bool movedOn = core_.mainWindowMovedOn(form_.core().SourceFile());
    if (movedOn) {
        newFileLabel->setText(tr("The table still shows the strings of %1.").arg(decodeName(core_.shownFile())));
    }
    newFileLabel->setVisible(movedOn);
    newFileButton->setVisible(movedOn);
}

void StringsWindow::updateCount()
{
    const QLocale locale;
    // The store is not read while a run fills it.
    const std::size_t total = scanRunning() ? 0 : core_.store().count();
    // For example, in an English locale 1234567 found and 10 shown reads "1,234,567 strings, 10
    // shown".
    countLabel->setText(tr("%1 strings, %2 shown")
                            .arg(locale.toString(static_cast<qulonglong>(total)),
                                 locale.toString(static_cast<qulonglong>(core_.view().size()))));
}

void StringsWindow::setStatus(const QString& text)
{
    statusLabel->setText(text);
}

void StringsWindow::reportError(std::string_view message)
{
    dialogs_.showError(this, programTitle(), errorBoxText(message));
}

void StringsWindow::runWithProgress(core::BackgroundRun& work, const QString& dialogName,
                                    const std::function<QString(const core::RunControl::Snapshot&)>& found)
{
    // Each time the dialog refreshes, it reads one progress snapshot and hands its done and total
    // counts, with the caller's text about what was found, to the dialog.
    waitWithProgress(this, work, dialogName, windowTitle(), [&work, &found](QProgressDialog& progress) {
        const core::RunControl::Snapshot p = work.progress();
        showReadProgress(progress, p.done, p.total, found(p));
    });
}

void StringsWindow::runCommand(core::BackgroundRun& work, const QString& dialogName,
                               const std::function<QString(const core::RunControl::Snapshot&)>& found)
{
    // Set only while the run lasts, so closeEvent can cancel it instead of closing the window
    // under it.
    activeRun_ = &work;
    runWithProgress(work, dialogName, found);
    activeRun_ = nullptr;
    // A close asked for during the run is carried out here. It is queued so that it runs after
    // this call returns.
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

// --- The view: sorting and filtering off the window's thread ---

void StringsWindow::requestView()
{
    const core::StringsFilter filter = currentFilter();
    QPalette palette;
    // An invalid expression tints the edit red and shows the error. Otherwise the palette stays
    // default-constructed, which puts back the normal colours.
    if (const std::optional<std::string> error = core::filterError(filter)) {
        palette = filterEdit->palette();
        palette.setColor(QPalette::Base, QColor(255, 200, 200));
        const QString text = tr("Not valid RE2 syntax: %1").arg(QString::fromStdString(*error));
        filterError->setText(text);
        filterError->show();
        filterEdit->setToolTip(text);
    } else {
        filterError->clear();
        filterError->hide();
        filterEdit->setToolTip({});
    }
    filterEdit->setPalette(palette);

    if (viewRun_) {
        // Typing on cancels the running one; the newest is started once it ends.
        viewRun_->cancel();
        // A newer request replaces a stop, so no "Stopped" status follows the cancelled run.
        viewPending_ = true;
        viewStopped_ = false;
        return;
    }
    startView();
}

void StringsWindow::startView()
{
    viewPending_ = false;
    viewStopped_ = false;
    if (scanRunning())
        return;  // the run asks for the view when it ends
    QHeaderView* header = table->horizontalHeader();
    const int section = header->sortIndicatorSection();
    // A section out of range, such as -1 when the indicator is cleared, falls back to the offset
    // column.
    const core::StringsSort sort{section >= 0 && section < model_->columnCount() ? model_->columnAt(section)
                                                                                 : core::kOffsetColumn,
                                 header->sortIndicatorOrder() == Qt::DescendingOrder};
    const core::StringsFilter filter = currentFilter();
    core::StringsViewJob job = core_.viewJob(sort, filter);
    // A job the core can answer at once is shown without a thread or busy mark.
    if (std::optional<core::StringsView> now = job.atOnce()) {
        core_.showView(std::move(*now));
        showView();
        updateBusy();
        return;
    }
    // Remembered so that the busy label says Sorting or Filtering.
    viewSorts_ = job.sorts();
    viewRun_ = std::make_unique<core::BackgroundRun>(
        [this, job = std::move(job)](core::RunControl& control) { viewResult_ = job.run(control); });
    // Each start gets a new generation. The finish callback carries it, so viewFinished can tell a
    // stale finish from the current one.
    const std::uint64_t generation = ++viewGeneration_;
    viewRun_->start([this, generation] {
        // The finish callback runs on the worker thread, so it queues viewFinished onto the
        // window's thread.
        QMetaObject::invokeMethod(this, [this, generation] { viewFinished(generation); }, Qt::QueuedConnection);
    });
    busyTimer_->start();
    updateBusy();
}

void StringsWindow::viewFinished(std::uint64_t generation)
{
    if (!viewRun_ || generation != viewGeneration_)
        return;  // abandoned meanwhile
    // Joined before viewResult_ is read, so the worker has stopped writing it.
    viewRun_->join();
    const std::unique_ptr<core::BackgroundRun> finished = std::move(viewRun_);
    std::optional<core::StringsView> result = std::move(viewResult_);
    viewResult_.reset();
    try {
        // Failures are reported, and the window goes on to show whatever result there is.
        finished->rethrowFailure();
    } catch (const std::bad_alloc&) {
        reportError(messages::kOutOfMemory);
    } catch (const std::exception& e) {
        reportError(e.what());
    }
    // A result that came complete is shown even when a newer one is asked
    // for: it is the last complete one.
    if (result) {
        core_.showView(std::move(*result));
        showView();
    }
    // A request made during the run starts now; the busy timer keeps running.
    if (viewPending_) {
        startView();
        return;
    }
    busyTimer_->stop();
    updateBusy();
    // No result, whether cancelled or failed: the header goes back to the order the table actually
    // shows.
    if (!result) {
        restoreSortIndicator();
        if (viewStopped_)
            setStatus(tr("Stopped: the table shows the strings as they were before."));
    }
}

void StringsWindow::abandonView()
{
    // The generation is bumped first, so any viewFinished already queued returns at once.
    ++viewGeneration_;
    if (viewRun_) {
        viewRun_->cancel();
        // The join makes sure the worker no longer touches the core or viewResult_ before they are
        // cleared.
        viewRun_->join();
        viewRun_.reset();
    }
    viewResult_.reset();
    viewPending_ = false;
    busyTimer_->stop();
    updateBusy();
}

void StringsWindow::showView()
{
    const int columnsBefore = model_->columnCount();
    model_->viewChanged();
    // Widths are reset only when the number of columns changed, as when a new run shows or hides
    // the Path column.
    if (model_->columnCount() != columnsBefore) {
        for (int section = 0; section < model_->columnCount(); ++section) {
            const core::CellKind kind = core::stringsColumns()[model_->columnAt(section)].kind;
            if (kind == core::CellKind::Path)
                table->horizontalHeader()->resizeSection(section, 240);
            else if (kind == core::CellKind::Text && section + 1 < model_->columnCount())
                table->horizontalHeader()->resizeSection(section, 320);  // no longer the last, stretched one
            else if (kind == core::CellKind::Name)
                table->horizontalHeader()->resizeSection(section, 90);
        }
    }
    // The store is not read while a run fills it.
    const bool files = !scanRunning() && (core_.store().sources().size() > 1 || core_.store().mapped());
    // The place filter is offered only for multi-file or mapped stores; its mapped part is offered
    // only when the store is mapped.
    placeFilter->showFor(files, files && core_.store().mapped());
    updateCount();
}

core::StringsFilter StringsWindow::currentFilter() const
{
    core::StringsFilter filter{filterEdit->text().toStdString(), caseBox->isChecked(), regexBox->isChecked(),
                               chosenScript(*scriptBox), chosenKinds(*kindBox)};
    // The place filter adds its own conditions to the text, script and kind filter.
    placeFilter->applyTo(filter);
    return filter;
}

void StringsWindow::restoreSortIndicator()
{
    // The header shows the order of the strings shown, not one that was stopped.
    QHeaderView* header = table->horizontalHeader();
    const core::StringsSort& shown = core_.view().sort();
    // Signals are blocked, so putting the indicator back does not emit sortIndicatorChanged and
    // start another view.
    const QSignalBlocker quiet(header);
    header->setSortIndicator(model_->sectionOf(shown.column), shown.descending ? Qt::DescendingOrder
                                                                               : Qt::AscendingOrder);
    header->viewport()->update();
}

void StringsWindow::updateBusy()
{
    const bool busy = viewRun_ != nullptr;
    if (busy) {
        busyLabel->setText(viewSorts_ ? tr("Sorting...") : tr("Filtering..."));
        // The run's progress share is scaled to the bar's 0 to 100 range.
        busyBar->setValue(static_cast<int>(100 * viewRun_->progress().share()));
        // The busy cursor shows only over the table, whose contents are about to change.
        table->viewport()->setCursor(Qt::BusyCursor);
    } else {
        table->viewport()->unsetCursor();
    }
    busyLabel->setVisible(busy);
    busyBar->setVisible(busy);
    stopButton->setVisible(busy);
}

void StringsWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape stops a running sort or filter, wherever the focus is in the
    // window: the controls leave Escape to their window.
    if (event->key() == Qt::Key_Escape && viewBusy()) {
        stopView();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StringsWindow::closeEvent(QCloseEvent* event)
{
    if (activeRun_) {
        // Stop the run first; it closes the window once it has collected the thread.
        activeRun_->cancel();
        // closeAfterRun_ makes runCommand close the window once the run has ended.
        closeAfterRun_ = true;
        event->ignore();
        return;
    }
    // A running sort or filter is stopped before the window closes.
    stopView();
    QWidget::closeEvent(event);
}

std::vector<core::StringsCopy::RowRange> StringsWindow::selectedRanges() const
{
    // The ranges, not the index list: selecting all of five million rows is
    // one range, and the rows are counted out on the worker that copies.
    std::vector<core::StringsCopy::RowRange> ranges;
    // Each range gives its top and bottom rows, inclusive, in the order the table shows.
    for (const QItemSelectionRange& range : table->selectionModel()->selection())
        ranges.emplace_back(static_cast<std::size_t>(range.top()), static_cast<std::size_t>(range.bottom()));
    return ranges;
}

}  // namespace quarrow::ui

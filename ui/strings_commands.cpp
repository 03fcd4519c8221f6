// The strings window's commands: open, run, stop, copy, export and the jump
// to the main window's row. Each asks the strings core and turns its outcome
// into words; the long ones run off the window's thread.

#include "base/messages.h"
#include "core/place_text.h"
#include "io/buffered_writer.h"
#include "ui/dialogs.h"
#include "ui/error_text.h"
#include "ui/found_window.h"
#include "ui/strings_encodings_box.h"
#include "ui/strings_mark_boxes.h"
#include "ui/recent_files.h"
#include "ui/strings_table_model.h"
#include "ui/strings_window.h"
#include "ui/tform1.h"
#include "ui/wait_with_progress.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QSaveFile>
#include <QSpinBox>
#include <QTimer>

#include <new>
#include <stdexcept>

namespace quarrow::ui {
namespace {

QString latin1(const std::string& text)
{
    // Each byte becomes one character, so the text is never rejected as bad UTF-8.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The chosen path is added to the recent files and becomes the core's own file, and a run starts
// at once.
void StringsWindow::openFile()
{
    const std::optional<QString> chosen = dialogs_.openFileName(this, {{tr("all files (*)")}, QDir::homePath()});
    if (!chosen)
        return;
    RecentFiles().addOpened(*chosen);
    // encodeName gives the path in the local file-name encoding, the bytes the operating system
    // expects.
    core_.chooseOwnFile(QFile::encodeName(*chosen).toStdString());
    updateFileLabel();
    run();
}

void StringsWindow::run()
{
    // activeRun_ is set only while a run is in flight, so a second request during a run does
    // nothing.
    if (activeRun_)
        return;
    const QString path = sourceFile();
    updateFileLabel();
    core::StringsRunSettings settings;
    StringsOptions& options = settings.options;
    options.minLength = minLengthBox->value();
    options.single = singleBox->isChecked();
    options.utf16le = utf16leBox->isChecked();
    options.utf16be = utf16beBox->isChecked();
    // Index 1 of the character-set box selects printable characters; any other index leaves the
    // option off.
    options.printable = characterSetBox->currentIndex() == 1;
    options.symbols = form_.checkedSymbols();
    options.charsets = encodingsBox->charsets();
    settings.lookInside = form_.lookInsideSettings();
    settings.mapFiles = form_.mapsFiles();
    const std::string file = QFile::encodeName(path).toStdString();
    // When the core holds operands of its own (several files or a folder), runFiles reads them
    // all; otherwise run reads the single file.
    const std::vector<std::string> operands = core_.ownOperands();
    // The run is checked before the view is touched, so a missing file or an empty encoding choice
    // leaves the table as it was.
    switch (core::StringsCore::checkRun(file, options)) {
    case core::RunCheck::NoFile:
        setStatus(tr("No file to read: open one."));
        return;
    case core::RunCheck::NoEncoding:
        setStatus(tr("Tick at least one encoding."));
        return;
    case core::RunCheck::Ready:
        break;
    }

    // Nothing may read the store while the run fills it.
    abandonView();
    // The worker overwrites end on its own thread; it keeps EndOfInput unless the run reports
    // otherwise.
    StringsEnd end = StringsEnd::EndOfInput;
    // The lambda holds references to file, operands, settings and end, all locals declared before
    // work.
    core::BackgroundRun work([this, &file, &operands, &settings, &end](core::RunControl& control) {
        end = operands.empty() ? core_.run(file, settings, control) : core_.runFiles(operands, settings, control);
    });
    // activeRun_ points at the local work and is cleared again as soon as the wait is over.
    activeRun_ = &work;
    core_.clearView();
    showView();
    setStatus(tr("Reading %1...").arg(path));
    // Looking inside compressed data changes only the label shown during the read stage.
    const bool inflating = settings.lookInside.has_value();
    try {
        const auto showProgress = [&work, inflating](QProgressDialog& dialog) {
            const core::RunControl::Snapshot p = work.progress();
            const QString strings = tr("%1 strings").arg(QLocale().toString(static_cast<qlonglong>(p.found)));
            // A stage above zero means the read is over; the share is shown on a 0 to 1000 scale,
            // so a share of 0.25 shows as 250.
            if (p.stage > 0) {
                // The scan has ended: each string's script and kinds.
                dialog.setLabelText(strings + tr("\nFinding scripts, addresses, names and keys"));
                dialog.setRange(0, 1000);
                dialog.setValue(static_cast<int>(1000 * p.share()));
                return;
            }
            showReadProgress(dialog, p.done, p.total,
                             inflating ? strings + tr("\nLooking inside compressed data") : strings);
        };
        waitWithProgress(this, work, QStringLiteral("StringsProgress"), windowTitle(), showProgress);
    } catch (...) {
        work.cancel();
        work.join();
    }
    activeRun_ = nullptr;
    // The whole store is shown, and both filter boxes are refilled from the new marks, keeping
    // their choices where still present.
    core_.showAll();
    showView();
    updateFileLabel();
    fillScriptBox(*scriptBox, core_.marks());
    fillKindBox(*kindBox, core_.marks());
    // The found window is refreshed only if it has already been created.
    if (foundWindow_)
        foundWindow_->show(core_.marks());
    // Notes such as a stream cut off at its limit come after the strings.
    if (!core_.runNotes().empty() && !closeAfterRun_) {
        QStringList notes;
        for (const std::string& note : core_.runNotes())
            notes.append(QString::fromStdString(note));
        dialogs_.showNote(this, programTitle(), notes.join(u'\n'));
    }
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        // The close is queued with a zero-time timer, so it happens after this method returns to
        // the event loop.
        QTimer::singleShot(0, this, &QWidget::close);
    }
    try {
        // A failure is rethrown here to pick its status: running out of memory gets a fixed
        // message, and any other exception gets its own text.
        work.rethrowFailure();
        setStatus(end == StringsEnd::Cancelled ? tr("Cancelled: the strings found so far are shown.")
                                               : tr("Finished."));
    } catch (const std::bad_alloc&) {
        setStatus(tr("Stopped: out of memory. The strings found so far are shown."));
        reportError(messages::kOutOfMemory);
    } catch (const std::exception& e) {
        setStatus(tr("Stopped: %1").arg(errorBoxText(e.what())));
        reportError(e.what());
    }
    // The sort and filter the controls hold, over the new strings.
    requestView();
}

// Cancels the view run in flight; clearing viewPending_ keeps a queued view from starting after
// it.
void StringsWindow::stopView()
{
    if (!viewRun_)
        return;
    viewRun_->cancel();
    viewPending_ = false;
    viewStopped_ = true;
}

void StringsWindow::copyRows(bool withOffsets)
{
    // The selection is taken as row ranges; an empty selection ends the command before any work
    // starts.
    const std::vector<core::StringsCopy::RowRange> ranges = selectedRanges();
    if (ranges.empty()) {
        setStatus(tr("Nothing selected to copy."));
        return;
    }
    // The copy is built on this thread, before the work starts; the worker then reads only it, the
    // ranges and copied.
    const core::StringsCopy copy = core_.copyShown(withOffsets);
    std::optional<QString> lines;
    std::size_t copied = 0;
    core::BackgroundRun work([&](core::RunControl& control) {
        // lines stays empty when linesOf returns nothing, which the code below treats as a cancel.
        if (std::optional<std::string> made = copy.linesOf(ranges, control, copied))
            lines = QString::fromStdString(*made);
    });
    const QLocale locale;
    runCommand(work, QStringLiteral("StringsCopyProgress"), [&](const core::RunControl::Snapshot& p) {
        return tr("%1 strings copied").arg(locale.toString(static_cast<qulonglong>(p.done)));
    });
    try {
        work.rethrowFailure();
    } catch (const std::bad_alloc&) {
        reportError(messages::kOutOfMemory);
        return;
    } catch (const std::exception& e) {
        reportError(e.what());
        return;
    }
    // With no lines the clipboard is left untouched.
    if (!lines) {
        setStatus(tr("Copy cancelled: the clipboard is as it was."));
        return;
    }
    // Ranges can be non-empty yet yield no strings; that case gets the same status as an empty
    // selection.
    if (copied == 0) {
        setStatus(tr("Nothing selected to copy."));
        return;
    }
    QGuiApplication::clipboard()->setText(*lines);
    // The count becomes an int because the %n plural form takes an int.
    const int count = static_cast<int>(copied);
    setStatus(withOffsets ? tr("%n string(s) copied with offsets.", nullptr, count)
                          : tr("%n string(s) copied.", nullptr, count));
}

void StringsWindow::copySelected()
{
    copyRows(false);
}

void StringsWindow::copyWithOffsets()
{
    copyRows(true);
}

void StringsWindow::exportShown()
{
    const QStringList filters{tr("CSV (*.csv)"), tr("JSON Lines (*.jsonl)")};
    const std::optional<SaveChoice> choice = dialogs_.saveFileAndFilter(this, {filters, QDir::homePath()});
    if (!choice)
        return;
    // Filter 1 is JSON Lines; any other choice writes CSV.
    const RecordFormat format = choice->filter == 1 ? RecordFormat::Json : RecordFormat::Csv;
    const std::string typed = QFile::encodeName(choice->path).toStdString();
    // exportPath may change the typed name to suit the format, and the result is decoded back for
    // QSaveFile and the status.
    const QString path = QFile::decodeName(QByteArray::fromStdString(core::StringsCore::exportPath(typed, format)));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a cancel or
    // failure leaves any existing file as it was.
    QSaveFile file(path);
    // Unbuffered because the worker writes straight to the descriptor through BufferedWriter
    // rather than through QSaveFile.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        reportError(file.errorString().toStdString());
        return;
    }
    const core::StringsExport records = core_.exportShown(format);
    bool complete = false;
    // The descriptor is taken on this thread, so the worker gets only an int and never touches the
    // QSaveFile.
    const int descriptor = file.handle();
    core::BackgroundRun work([&records, &complete, descriptor](core::RunControl& control) {
        BufferedWriter out(descriptor);
        // complete stays false when writeTo stops early; flush then pushes what BufferedWriter
        // still holds to the descriptor.
        complete = records.writeTo(out, control);
        out.flush();
    });
    const QLocale locale;
    // total is the number of records to write, used both in the progress label and in the final
    // status.
    const qulonglong total = records.size();
    runCommand(work, QStringLiteral("StringsExportProgress"), [&](const core::RunControl::Snapshot& p) {
        return tr("%1 of %2 strings written").arg(locale.toString(static_cast<qulonglong>(p.done)),
                                                  locale.toString(total));
    });
    try {
        work.rethrowFailure();
        if (!complete) {
            // An incomplete export discards the temporary file, so the target is not replaced.
            file.cancelWriting();
            setStatus(tr("Export cancelled: nothing was written."));
            return;
        }
        // A failed commit becomes a runtime_error so it goes through the same discard and report
        // as the worker's failures.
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
    setStatus(tr("%n string(s) exported to %1.", nullptr, static_cast<int>(total)).arg(path));
}

void StringsWindow::showFound()
{
    // The found window is made once, on first use, as a child of this window; picking a value
    // there filters this window's strings by it.
    if (!foundWindow_) {
        foundWindow_ = new FoundWindow(this, dialogs_, [this](FindKind kind, const std::string& value) {
            showStringsOf(kind, value);
        });
    }
    foundWindow_->show(core_.marks());
    // The qualified call reaches QWidget's show, which the show taking marks would otherwise hide.
    foundWindow_->QWidget::show();
    foundWindow_->raise();
    foundWindow_->activateWindow();
}

void StringsWindow::showStringsOf(FindKind kind, const std::string& value)
{
    // One view for the three changes: the boxes' signals would ask for three.
    {
        // The blockers last until the closing brace, so the four changes emit nothing and the one
        // requestView below builds the view.
        const QSignalBlocker quietKind(kindBox), quietRegex(regexBox), quietFilter(filterEdit), quietCase(caseBox);
        chooseKind(*kindBox, kind);
        regexBox->setChecked(false);
        // Regex off and case on make the value match literally and exactly.
        caseBox->setChecked(true);
        filterEdit->setText(QString::fromStdString(value));
    }
    requestView();
    setStatus(tr("Showing the strings that hold %1.").arg(QString::fromStdString(value)));
}

void StringsWindow::showInMainWindow(const QModelIndex& index)
{
    // An index past the view's size means the view changed under the click, and nothing is done.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= core_.view().size())
        return;
    // The main window's core and whether it is scanning decide whether a row can be looked up
    // there.
    const core::MainWindowRow place =
        core_.mainWindowRow(static_cast<std::size_t>(index.row()), form_.core(), form_.scanRunning());
    // The offset text uses this window's radix, in both the status and the messages below.
    const QString offset = latin1(core::placeText({place.offset, place.streamOffset}, core_.radix()));
    switch (place.result) {
    case core::MainWindowRow::Result::MainWindowBusy:
        setStatus(tr("The main window is reading a file; try again when it has finished."));
        return;
    case core::MainWindowRow::Result::OtherFile:
        // Over several files, the string's own file is opened there first.
        if (core_.store().sources().size() > 1) {
            form_.openGivenFile(QFile::decodeName(QByteArray::fromStdString(place.file)));
            // The lookup is repeated after opening; any result other than Found falls through to
            // the message that another file is shown.
            const core::MainWindowRow opened =
                core_.mainWindowRow(static_cast<std::size_t>(index.row()), form_.core(), form_.scanRunning());
            if (opened.result == core::MainWindowRow::Result::Found) {
                form_.showRow(opened.row);
                setStatus(tr("Row %1 of the main window holds offset %2 of %3.")
                              .arg(opened.row)
                              .arg(offset, QFile::decodeName(QByteArray::fromStdString(place.file))));
                return;
            }
        }
        setStatus(tr("The main window shows another file, so no row there holds this string."));
        return;
    case core::MainWindowRow::Result::NoRow:
        setStatus(tr("No row of the main window holds offset %1.").arg(offset));
        return;
    case core::MainWindowRow::Result::Found:
        form_.showRow(place.row);
        setStatus(tr("Row %1 of the main window holds offset %2.").arg(place.row).arg(offset));
        return;
    }
}

}  // namespace quarrow::ui

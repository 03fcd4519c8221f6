// File menu: "open file" and its scan, Scan again, Open Recent, "Save
// result", "Print options", "print screen" and "exit".

#include "core/background_run.h"
#include "print/print_commands.h"
#include "results/result_save.h"
#include "ui/captions.h"
#include "ui/dialogs.h"
#include "ui/error_text.h"
#include "ui/recent_files.h"
#include "ui/row_list_model.h"
#include "ui/tform1.h"
#include "ui/wait_with_progress.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace quarrow::ui {
namespace {

// Filters for the open dialog, starting in the home folder. The first filter matches every file.
FileDialogSettings openDialogSettings()
{
    return {{"all files (*)", "com files (*.com)", "word files  (*.doc)", "picture jpg (*.jpg)",
             "picture gif (*.gif)", "picture bmp (*.bmp)", "movies mpg (*.mpg)", "exe (*.exe)"},
            QDir::homePath()};
}

// Traced: found = 12345 shows as "12,345 rows" in an English locale, plus a second line when
// compressed data is being inflated. Byte counts go on to showReadProgress.
void showProgress(QProgressDialog& dialog, const core::RunControl::Snapshot& p, bool inflating)
{
    QString found = QStringLiteral("%1 rows").arg(QLocale().toString(static_cast<qlonglong>(p.found)));
    if (inflating)
        found += QStringLiteral("\nLooking inside compressed data");
    showReadProgress(dialog, p.done, p.total, found);
}

}  // namespace

// A cancelled dialog leaves the current file and the list as they were.
void TForm1::Button1Click()
{
    const std::optional<QString> chosen = dialogs_.openFileName(this, openDialogSettings());
    if (!chosen)
        return;
    openFile(*chosen);
}

// Recent-menu entries and drops open their file through runCommand, as the menu's own handlers do.
void TForm1::openGivenFile(const QString& path)
{
    runCommand([this, &path] { openFile(path); });
}

// The source file is set first, so updateScanAgain and the scan both see the new path. The busy
// caption covers the whole blocking scan in ListBox1x. If ListBox1x throws, the caption stays busy
// and the exception passes to the caller.
void TForm1::openFile(const QString& path)
{
    // The path is stored in the local 8-bit encoding; scanAgain and updateScanAgain decode it back
    // with decodeName.
    core_.setSourceFile(QFile::encodeName(path).toStdString());
    updateScanAgain();
    RecentFiles().addOpened(path);
    emit fileShownChanged();
    showCaption(Button1, captions::kBusy);
    const ScanEnd end = ListBox1x();
    Button1->setText(end == ScanEnd::Cancelled ? captions::kCancelled : captions::kFinished);
}

// Rescans the current file with the settings as they are now; does nothing before any file has
// been opened.
void TForm1::scanAgain()
{
    if (!core_.SourceFile().empty())
        openFile(QFile::decodeName(QByteArray::fromStdString(core_.SourceFile())));
}

void TForm1::updateScanAgain()
{
    const QString path = QFile::decodeName(QByteArray::fromStdString(core_.SourceFile()));
    scanAgainAction_->setEnabled(!path.isEmpty());
    // The entry names the file, so the user sees which file the list shows.
    QString name = QFileInfo(path).fileName();
    // Doubling "&" keeps a name such as "a&b.bin" from making b a mnemonic, so the menu shows it
    // as written.
    name.replace(u'&', QStringLiteral("&&"));
    scanAgainAction_->setText(path.isEmpty() ? tr("Scan &again") : tr("Scan &again: %1").arg(name));
    scanAgainAction_->setToolTip(path);
    scanAgainAction_->setStatusTip(path);
}

// Rebuilt each time the menu is about to show (connected in buildMenu), so it reflects RecentFiles
// as it is at that moment.
void TForm1::fillRecentMenu()
{
    recentMenu_->clear();
    const QStringList files = RecentFiles().files();
    for (const QString& path : files) {
        QString text = path;
        text.replace(u'&', QStringLiteral("&&"));
        QAction* entry = recentMenu_->addAction(text);
        // A file that is gone stays listed, greyed, so the list keeps its order.
        entry->setEnabled(QFileInfo::exists(path));
        // The path is captured by value, since the entry's connection outlives this loop.
        connect(entry, &QAction::triggered, this, [this, path] { openGivenFile(path); });
    }
    if (!files.isEmpty())
        recentMenu_->addSeparator();
    QAction* clear = recentMenu_->addAction(tr("&Clear Menu"));
    clear->setObjectName("actionClearRecent");
    clear->setEnabled(!files.isEmpty());
    // Clearing empties the stored list; the menu shows this the next time it is rebuilt on
    // opening.
    connect(clear, &QAction::triggered, this, [] { RecentFiles().clear(); });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // The same checks are repeated in dropEvent, because a scan may start between the drag
    // entering and the drop.
    if (!scanRunning() && !urls.isEmpty() && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first of several files is scanned, as the list shows one file.
    if (scanRunning() || urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    openGivenFile(urls.first().toLocalFile());
}

// Runs the scan on a worker thread while this thread waits in waitForScan behind a progress
// dialog. The list is emptied first and refilled by showStoredRows on both the normal and the
// failing path. A failure inside the worker is rethrown only at the end, after the notes and any
// close request.
ScanEnd TForm1::ListBox1x()
{
    // A bad number stops here, before the list is touched.
    core::ScanSettings settings;
    settings.limits = readScanLimits(edit3->text().toStdString(), Edit2->text().toStdString());
    settings.symbols = checkedSymbols();
    settings.lookInside = lookInsideSettings();
    settings.mapFiles = mapsFiles();

    ScanEnd end = ScanEnd::EndOfInput;
    core::BackgroundRun worker([this, &settings, &end](core::RunControl& control) {
        // Returning false once cancelled is how the scan learns to stop. Progress is published as
        // bytes read, items found and total bytes.
        end = core_.scan(settings, [&control](const ScanProgress& p) {
            control.report(p.bytesRead, p.itemsFound, p.totalBytes);
            return !control.cancelled();
        });
    });
    // The view must not read the store while the worker writes it.
    rowModel_->showRows(0);
    rowModel_->setPlaces(nullptr);
    // activeScan_ points at this local worker only during the wait, and is cleared on both paths
    // before the worker leaves scope.
    activeScan_ = &worker;
    try {
        waitForScan(worker);
    } catch (...) {
        // The worker writes settings, end and core_, so it is cancelled and joined before this
        // frame unwinds.
        worker.cancel();
        worker.join();
        activeScan_ = nullptr;
        showStoredRows();
        throw;
    }
    activeScan_ = nullptr;
    showStoredRows();
    // Notes such as a stream cut off at its limit come after the rows.
    if (!core_.scanNotes().empty() && !closeAfterScan_) {
        QStringList notes;
        for (const std::string& note : core_.scanNotes())
            notes.append(QString::fromStdString(note));
        dialogs_.showNote(this, programTitle(), notes.join(u'\n'));
    }
    if (closeAfterScan_)
        QTimer::singleShot(0, this, &QWidget::close);
    worker.rethrowFailure();
    return end;
}

void TForm1::waitForScan(core::BackgroundRun& worker)
{
    const bool inflating = inflateAction_->isChecked();
    waitWithProgress(this, worker, QStringLiteral("ScanProgress"), programTitle(),
                     [&worker, inflating](QProgressDialog& progress) {
                         showProgress(progress, worker.progress(), inflating);
                     });
}

void TForm1::Button3Click()
{
    const auto path = dialogs_.saveFileName(this, {{"text file (*.txt)", "any file (*)"}, QDir::homePath()});
    if (!path)
        return;
    // beginSave runs before the busy caption is shown, so if it throws, the button keeps its old
    // caption.
    const auto save = core_.beginSave(QFile::encodeName(*path).toStdString());
    showCaption(Button3, captions::kBusy);
    core_.finishSave(*save);
    showCaption(Button3, captions::kFinished);
}

void TForm1::Button7Click()
{
    // Only the central widget is printed; the menu bar is not.
    printScreen(*printer_, *centralWidget());
}

void TForm1::Button8Click()
{
    printOptions(*printer_, [this](QPrinter& printer) { return dialogs_.editPrinterSettings(this, printer); });
}

void TForm1::Button2Click()
{
    close();
}

}  // namespace quarrow::ui

// File commands: "open file" and its scan, "Save result", "print screen"
// and "Print options".

#include "ui/captions.h"
#include "ui/dialogs.h"
#include "ui/error_text.h"
#include "ui/wait_with_progress.h"
#include "print/print_commands.h"
#include "results/result_save.h"
#include "ui/row_list_model.h"
#include "ui/scan_worker.h"
#include "ui/tform1.h"

#include "ui/recent_files.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace quarrow::ui {
namespace {

FileDialogSettings openDialogSettings()
{
    return {{"all files (*)", "com files (*.com)", "word files  (*.doc)", "picture jpg (*.jpg)",
             "picture gif (*.gif)", "picture bmp (*.bmp)", "movies mpg (*.mpg)", "exe (*.exe)"},
            QDir::homePath()};
}

void showProgress(QProgressDialog& dialog, const ScanWorker::Snapshot& p, bool inflating)
{
    QString found = QStringLiteral("%1 rows").arg(QLocale().toString(static_cast<qlonglong>(p.rowsAppended)));
    if (inflating)
        found += QStringLiteral("\nLooking inside compressed data");
    showReadProgress(dialog, p.bytesRead, p.totalBytes, found);
}

}  // namespace

void TForm1::Button1Click()
{
    const std::optional<QString> chosen = dialogs_.openFileName(this, openDialogSettings());
    if (!chosen)
        return;
    openFile(*chosen);
}

void TForm1::openGivenFile(const QString& path)
{
    runCommand([this, &path] { openFile(path); });
}

void TForm1::openFile(const QString& path)
{
    core_.setSourceFile(QFile::encodeName(path).toStdString());
    updateScanAgain();
    // Opened by any road, a file that is there goes on the recent list.
    if (const QFileInfo info(path); info.exists() && !info.isDir())
        RecentFiles().add(path);
    showCaption(Button1, captions::kBusy);
    const ScanEnd end = ListBox1x();
    Button1->setText(end == ScanEnd::Cancelled ? captions::kCancelled : captions::kFinished);
}

void TForm1::scanAgain()
{
    if (!core_.SourceFile().empty())
        openFile(QFile::decodeName(QByteArray::fromStdString(core_.SourceFile())));
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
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

std::optional<DecodeSettings> TForm1::lookInsideSettings() const
{
    if (!inflateAction_->isChecked())
        return std::nullopt;
    return DecodeSettings{};
}

ScanEnd TForm1::ListBox1x()
{
    // A bad number stops here, before the list is touched.
    core::ScanSettings settings;
    settings.limits = readScanLimits(edit3->text().toStdString(), Edit2->text().toStdString());
    settings.symbols = checkedSymbols();
    settings.lookInside = lookInsideSettings();

    ScanWorker worker(core_, settings);
    // The view must not read the store while the worker writes it.
    rowModel_->showRows(0);
    activeScan_ = &worker;
    try {
        waitForScan(worker);
    } catch (...) {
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
    return worker.end();
}

void TForm1::waitForScan(ScanWorker& worker)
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
    const auto save = core_.beginSave(QFile::encodeName(*path).toStdString());
    showCaption(Button3, captions::kBusy);
    core_.finishSave(*save);
    showCaption(Button3, captions::kFinished);
}

void TForm1::Button7Click()
{
    printScreen(*printer_, *centralWidget());
}

void TForm1::Button8Click()
{
    printOptions(*printer_, [this](QPrinter& printer) { return dialogs_.editPrinterSettings(this, printer); });
}

}  // namespace quarrow::ui

// File commands: "open file" and its scan, "Save result", "print screen"
// and "Print options".

#include "captions.h"
#include "dialogs.h"
#include "error_text.h"
#include "input_blocker.h"
#include "print_commands.h"
#include "print_dialog.h"
#include "result_save.h"
#include "row_list_model.h"
#include "scan_worker.h"
#include "tform1.h"

#include <QDir>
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

// "Print options" asks through the window's dialogs seam.
class DialogsPrintDialog final : public PrintDialog {
public:
    DialogsPrintDialog(Dialogs& dialogs, QWidget* parent) : dialogs_(dialogs), parent_(parent) {}
    bool choose(QPrinter& printer) override { return dialogs_.editPrinterSettings(parent_, printer); }

private:
    Dialogs& dialogs_;
    QWidget* parent_;
};

// A scan shorter than this shows nothing new.
constexpr int kProgressDelayMs = 300;
constexpr int kProgressRefreshMs = 100;

FileDialogSettings openDialogSettings()
{
    return {{"all files (*)", "com files (*.com)", "word files  (*.doc)", "picture jpg (*.jpg)",
             "picture gif (*.gif)", "picture bmp (*.bmp)", "movies mpg (*.mpg)", "exe (*.exe)"},
            QDir::homePath()};
}

QString progressText(const ScanWorker::Snapshot& p)
{
    const QLocale locale;
    QString text = QStringLiteral("%1 bytes read").arg(locale.toString(static_cast<qulonglong>(p.bytesRead)));
    if (p.totalBytes >= 0) {
        text += QStringLiteral(" of %1").arg(locale.toString(static_cast<qlonglong>(p.totalBytes)));
        if (p.totalBytes > 0) {
            const double percent = 100.0 * static_cast<double>(p.bytesRead) / static_cast<double>(p.totalBytes);
            text += QStringLiteral(" (%1%)").arg(static_cast<int>(percent));
        }
    }
    text += QStringLiteral("\n%1 rows").arg(locale.toString(static_cast<qlonglong>(p.rowsAppended)));
    return text;
}

void showProgress(QProgressDialog& dialog, const ScanWorker::Snapshot& p)
{
    dialog.setLabelText(progressText(p));
    if (p.totalBytes > 0) {
        dialog.setRange(0, 1000);
        const auto permille = static_cast<int>(1000 * static_cast<double>(p.bytesRead) / static_cast<double>(p.totalBytes));
        dialog.setValue(std::min(permille, 1000));
    } else {
        dialog.setRange(0, 0);  // size unknown: a busy bar
    }
}

}  // namespace

void TForm1::Button1Click()
{
    const std::optional<QString> chosen = dialogs_.openFileName(this, openDialogSettings());
    if (!chosen)
        return;
    SourceFile = QFile::encodeName(*chosen).toStdString();
    Button1->setText("busy");
    Button1->repaint();
    const ScanEnd end = ListBox1x();
    Button1->setText(end == ScanEnd::Cancelled ? "cancelled" : "finished");
}

ScanEnd TForm1::ListBox1x()
{
    const std::string maxLinesText = edit3->text().toStdString();
    const std::string lineWidthText = Edit2->text().toStdString();
    // A bad number stops here, before the list is touched.
    readScanLimits(maxLinesText, lineWidthText);

    ScanWorker worker(SourceFile, maxLinesText, lineWidthText, checkedSymbols(), rows_, LastLine);
    // The view must not read the store while the worker writes it.
    rowModel_->showRows(0);
    activeScan_ = &worker;
    try {
        waitForScan(worker);
    } catch (...) {
        worker.cancel();
        worker.join();
        activeScan_ = nullptr;
        LastLine = worker.lastLine();
        showStoredRows();
        throw;
    }
    activeScan_ = nullptr;
    LastLine = worker.lastLine();
    showStoredRows();
    if (closeAfterScan_)
        QTimer::singleShot(0, this, &QWidget::close);
    worker.rethrowFailure();
    return worker.end();
}

void TForm1::waitForScan(ScanWorker& worker)
{
    QEventLoop loop;
    worker.start([&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });

    // Brief scans: the window is repainted but takes no input meanwhile, and
    // no dialog appears.
    QTimer::singleShot(kProgressDelayMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!worker.isFinished()) {
        // The window takes no input while the dialog shows, so every byte is
        // judged against the same settings and no other command runs; it can
        // still be closed, which cancels the scan.
        QProgressDialog progress(this);
        progress.setObjectName("ScanProgress");
        progress.setWindowTitle(programTitle());
        progress.setWindowModality(Qt::NonModal);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.setMinimumDuration(0);
        progress.setMinimumWidth(360);
        connect(&progress, &QProgressDialog::canceled, &progress, [&worker] { worker.cancel(); });
        connect(&progress, &QDialog::rejected, &progress, [&worker] { worker.cancel(); });
        const InputBlocker blocker(this, &progress);
        QTimer refresh;
        connect(&refresh, &QTimer::timeout, &progress, [&] { showProgress(progress, worker.progress()); });
        showProgress(progress, worker.progress());
        refresh.start(kProgressRefreshMs);
        progress.show();
        progress.raise();
        progress.activateWindow();
        while (!worker.isFinished()) {
            if (loop.exec() != 0) {
                // The application is quitting: stop the scan and collect it.
                worker.cancel();
                break;
            }
        }
        refresh.stop();
    }
    worker.join();
}

void TForm1::Button3Click()
{
    const auto path = dialogs_.saveFileName(this, {{"text file (*.txt)", "any file (*)"}, QDir::homePath()});
    if (!path)
        return;
    ResultSave save(QFile::encodeName(*path).toStdString());
    showCaption(Button3, captions::kBusy);
    save.writeRows(rows_, LastLine);
    showCaption(Button3, captions::kFinished);
}

void TForm1::Button7Click()
{
    printScreen(*printer_, *centralWidget());
}

void TForm1::Button8Click()
{
    DialogsPrintDialog dialog(dialogs_, this);
    printOptions(*printer_, dialog);
}

}  // namespace quarrow::ui

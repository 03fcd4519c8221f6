#pragma once
// Waits for a worker thread (a scan, a strings run) while the event loop
// keeps painting. A run shorter than a moment shows nothing new; a longer
// one shows a progress dialog with Cancel, and the window takes no input
// meanwhile, so every byte is judged against the same settings and no other
// command runs. Closing the window still goes through, which cancels.

#include "ui/input_blocker.h"

#include <QEventLoop>
#include <QLocale>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace quarrow::ui {

inline constexpr int kProgressDelayMs = 300;
inline constexpr int kProgressRefreshMs = 100;

// Fills the dialog for a run that has read `bytesRead` of `totalBytes`
// (-1 when the size is unknown: a busy bar), with `found` as its last line.
inline void showReadProgress(QProgressDialog& dialog, std::uint64_t bytesRead, std::int64_t totalBytes,
                             const QString& found)
{
    const QLocale locale;
    QString text = QStringLiteral("%1 bytes read").arg(locale.toString(static_cast<qulonglong>(bytesRead)));
    if (totalBytes >= 0)
        text += QStringLiteral(" of %1").arg(locale.toString(static_cast<qlonglong>(totalBytes)));
    const double share = totalBytes > 0 ? static_cast<double>(bytesRead) / static_cast<double>(totalBytes) : 0.0;
    if (totalBytes > 0)
        text += QStringLiteral(" (%1%)").arg(static_cast<int>(100.0 * share));
    dialog.setLabelText(text + u'\n' + found);
    if (totalBytes > 0) {
        dialog.setRange(0, 1000);
        dialog.setValue(std::min(static_cast<int>(1000 * share), 1000));
    } else {
        dialog.setRange(0, 0);
    }
}

// Worker: start(std::function<void()> finished), isFinished(), cancel(), join().
// `showProgress` fills the dialog from the worker's counters; called every
// refresh. Returns once the worker's thread has been joined.
template <typename Worker>
void waitWithProgress(QWidget* window, Worker& worker, const QString& dialogName, const QString& title,
                      const std::function<void(QProgressDialog&)>& showProgress)
{
    QEventLoop loop;
    worker.start([&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    QTimer::singleShot(kProgressDelayMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!worker.isFinished()) {
        // Not Qt-modal: Qt refuses to close a window a modal dialog blocks,
        // and closing the window must stay a way to cancel.
        QProgressDialog progress(window);
        progress.setObjectName(dialogName);
        progress.setWindowTitle(title);
        progress.setWindowModality(Qt::NonModal);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.setMinimumDuration(0);
        progress.setMinimumWidth(360);
        QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&worker] { worker.cancel(); });
        QObject::connect(&progress, &QDialog::rejected, &progress, [&worker] { worker.cancel(); });
        const InputBlocker blocker(window, &progress);
        QTimer refresh;
        QObject::connect(&refresh, &QTimer::timeout, &progress, [&] { showProgress(progress); });
        showProgress(progress);
        refresh.start(kProgressRefreshMs);
        progress.show();
        progress.raise();
        progress.activateWindow();
        while (!worker.isFinished()) {
            if (loop.exec() != 0) {
                // The application is quitting: stop the run and collect it.
                worker.cancel();
                break;
            }
        }
        refresh.stop();
    }
    worker.join();
}

}  // namespace quarrow::ui

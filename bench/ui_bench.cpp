// Window figures, printed as plain text:
//   list   time from a scan's end to the first painted list, heap added by
//          the list per row, time to scroll from the first row to the last;
//   scan   a scan with progress reporting (worker thread) against a plain
//          scan of the same file, and the time from Cancel to the window
//          answering again.
//   rows   the real window scanning FILE with "characters per line" -21
//          (about one row per byte): rows kept, memory, paint and scroll.
//   window-scan  the real window scanning FILE with "max lines" 2147483647
//          and the given "characters per line": milliseconds from the click
//          to the painted list, for bench/compare.sh.
// Usage: quarrow-ui-bench [FILE]          list, cancel, and the scan ratio on FILE
//        quarrow-ui-bench --rows FILE     rows
//        quarrow-ui-bench --window-scan FILE [WIDTH]

#include "bench/resident_memory.h"
#include "bench/scripted_dialogs.h"
#include "ui/dialogs.h"
#include "ui/row_list_view.h"
#include "stores/row_store.h"
#include "rows/scan.h"
#include "core/background_run.h"
#include "ui/tform1.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <future>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

using quarrow::bench::ScriptedDialogs;

void listFigures(std::int64_t rows)
{
    ScriptedDialogs dialogs;
    quarrow::ui::TForm1 form(dialogs);
    form.show();
    QApplication::processEvents();
    // Rows as "characters per line" -21 makes them: one character or none.
    for (std::int64_t i = 0; i < rows; ++i)
        form.core().rowStore().append(i % 3 == 0 ? std::string_view("a") : std::string_view(), static_cast<std::uint64_t>(i));
    const std::size_t heapBefore = heapInUse();

    auto start = Clock::now();
    form.showStoredRows();
    QApplication::processEvents();
    form.ListBox1->viewport()->repaint();
    const double firstPaint = msSince(start);
    const std::size_t heapAfter = heapInUse();

    start = Clock::now();
    form.ListBox1->scrollToBottom();
    QApplication::processEvents();
    form.ListBox1->viewport()->repaint();
    const double scroll = msSince(start);

    std::printf("list %9lld rows: first paint %8.2f ms, heap added %6.3f bytes/row, scroll first->last %6.2f ms\n",
                static_cast<long long>(rows), firstPaint,
                static_cast<double>(heapAfter > heapBefore ? heapAfter - heapBefore : 0) / static_cast<double>(rows),
                scroll);
}

void scanRatio(const std::string& path)
{
    const std::string maxLines = "2000000000";
    const std::string width = "80";
    quarrow::SymbolSet symbols;
    symbols.set(0);
    double plainBest = 1e100, progressBest = 1e100;
    for (int round = 0; round < 5; ++round) {
        {
            quarrow::RowStore store;
            quarrow::RowStoreSink sink(store);
            const auto start = Clock::now();
            quarrow::scanFile(path, quarrow::readScanLimits(maxLines, width), symbols, sink);
            plainBest = std::min(plainBest, msSince(start));
        }
        {
            quarrow::core::WindowCore core;
            core.setSourceFile(path);
            const quarrow::core::ScanSettings settings{quarrow::readScanLimits(maxLines, width), symbols};
            quarrow::core::BackgroundRun worker([&core, &settings](quarrow::core::RunControl& control) {
                core.scan(settings, [&control](const quarrow::ScanProgress& p) {
                    control.report(p.bytesRead, p.itemsFound, p.totalBytes);
                    return !control.cancelled();
                });
            });
            const auto start = Clock::now();
            std::promise<void> done;
            std::future<void> finished = done.get_future();
            worker.start([&done] { done.set_value(); });
            // The window reads the progress every 100 ms while the dialog shows.
            while (finished.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
                (void)worker.progress();
            worker.join();
            progressBest = std::min(progressBest, msSince(start));
        }
    }
    std::printf("scan %s: plain %.1f ms, worker with progress %.1f ms, ratio %.3f (best of 5)\n", path.c_str(),
                plainBest, progressBest, progressBest / plainBest);
}

void cancelLatency()
{
    ScriptedDialogs dialogs;
    dialogs.openAnswer = "/dev/zero";
    quarrow::ui::TForm1 form(dialogs);
    form.show();
    Clock::time_point cancelledAt;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = form.findChild<QProgressDialog*>("ScanProgress");
        if (progress && progress->isVisible() && cancelledAt == Clock::time_point()) {
            cancelledAt = Clock::now();
            progress->findChild<QPushButton*>()->click();
        }
    });
    poll.start(50);
    form.Button1->click();
    std::printf("cancel: %.2f ms from Cancel to the window answering (caption \"%s\")\n", msSince(cancelledAt),
                qPrintable(form.Button1->text()));
}

using quarrow::bench::residentKiB;

void manyRows(const QString& path)
{
    ScriptedDialogs dialogs;
    dialogs.openAnswer = path;
    quarrow::ui::TForm1 form(dialogs);
    form.show();
    form.edit3->setText("2147483647");
    form.Edit2->setText("-21");
    QApplication::processEvents();
    const long before = residentKiB();
    auto start = Clock::now();
    form.Button1->click();
    const double scan = msSince(start);
    start = Clock::now();
    form.ListBox1->scrollToBottom();
    QApplication::processEvents();
    form.ListBox1->viewport()->repaint();
    const double scroll = msSince(start);
    std::printf("rows %s: %lld rows, caption \"%s\", scan+first paint %.0f ms, resident +%ld MiB "
                "(%.2f bytes/row), store %.0f MiB, scroll to last %.2f ms\n",
                qPrintable(path), static_cast<long long>(form.core().rows().rowCount()), qPrintable(form.Button1->text()),
                scan, (residentKiB() - before) / 1024,
                1024.0 * static_cast<double>(residentKiB() - before) / static_cast<double>(std::max<std::int64_t>(1, form.core().rows().rowCount())),
                static_cast<double>(form.core().rows().bytesHeld()) / 1048576.0, scroll);

    // "Copy all rows" on the same list: every row onto the clipboard at once.
    start = Clock::now();
    form.copyAllRows();
    const double copy = msSince(start);
    std::printf("copy all rows: %.0f ms, %lld bytes on the clipboard\n", copy,
                static_cast<long long>(QGuiApplication::clipboard()->mimeData()->data("text/plain").size()));
}

void windowScan(const QString& path, const QString& width)
{
    ScriptedDialogs dialogs;
    dialogs.openAnswer = path;
    quarrow::ui::TForm1 form(dialogs);
    form.show();
    form.edit3->setText("2147483647");
    form.Edit2->setText(width);
    QApplication::processEvents();
    const auto start = Clock::now();
    form.Button1->click();
    QApplication::processEvents();
    form.ListBox1->viewport()->repaint();
    const double ms = msSince(start);
    std::printf("window-scan %.3f ms, %lld rows, caption \"%s\"\n", ms,
                static_cast<long long>(form.core().rows().rowCount()), qPrintable(form.Button1->text()));
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc > 2 && std::string(argv[1]) == "--window-scan") {
        windowScan(QString::fromLocal8Bit(argv[2]), argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("80"));
        return 0;
    }
    if (argc > 2 && std::string(argv[1]) == "--rows") {
        manyRows(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    listFigures(30002);
    listFigures(5'000'000);
    listFigures(50'000'000);
    cancelLatency();
    if (argc > 1)
        scanRatio(argv[1]);
    return 0;
}

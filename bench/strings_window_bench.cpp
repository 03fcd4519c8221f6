// Strings window figures at scale, printed as plain text: the real window
// runs on a generated file of COUNT strings for each COUNT given (default
// five million), then
//   fill    time from "Find strings" to the painted table (scan included),
//           resident memory added per string and the store's share of it,
//           against the same scan with nothing kept (what quarrow-scan pays
//           before printing);
//   filter  substrings and regular expressions (one that holds backtracking
//           engines for minutes among them) over every string, each up to
//           the repainted table;
//   sort    by each column, up to the repainted table;
//   scroll  from the first row to the last.
// While each filter and sort runs, a second thread posts an input event to
// the window every 5 ms; "answers" is the longest any of them waited to be
// handled, i.e. the longest the window went without answering input.
// Usage: quarrow-strings-window-bench [COUNT...]

#include "bench/resident_memory.h"
#include "bench/scripted_dialogs.h"
#include "core/strings_columns.h"
#include "io/byte_source.h"
#include "strings/strings_scan.h"
#include "ui/strings_table_model.h"
#include "ui/strings_table_view.h"
#include "ui/strings_window.h"
#include "ui/tform1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using quarrow::bench::residentKiB;
using quarrow::bench::ScriptedDialogs;
using quarrow::ui::StringsWindow;

// COUNT runs of 4 to 20 lower-case letters, each ended by a zero byte; one
// in 16 holds "quarrow" so the filters have something to find.
std::string writeCorpus(std::size_t count, double& averageLength)
{
    std::size_t textBytes = 0;
    const std::string path = (std::filesystem::temp_directory_path() / "quarrow-strings-bench.bin").string();
    std::mt19937 random(42);
    std::ofstream out(path, std::ios::binary);
    std::string run;
    for (std::size_t i = 0; i < count; ++i) {
        run.clear();
        const int length = 4 + static_cast<int>(random() % 17);
        for (int k = 0; k < length; ++k)
            run += static_cast<char>('a' + random() % 26);
        if (i % 16 == 0)
            run.replace(0, std::min<std::size_t>(run.size(), 7), "quarrow");
        out << run << '\0';
        textBytes += run.size();
    }
    averageLength = static_cast<double>(textBytes) / static_cast<double>(std::max<std::size_t>(count, 1));
    return path;
}

// An input event stamped with the moment it was posted.
class ProbeEvent final : public QKeyEvent {
public:
    ProbeEvent() : QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier), posted(Clock::now()) {}
    const Clock::time_point posted;
};

// Takes the probes on the window's thread and keeps the longest wait.
class Probe final : public QWidget {
public:
    double longestMs = 0;
    int handled = 0;

protected:
    bool event(QEvent* e) override
    {
        if (auto* probe = dynamic_cast<ProbeEvent*>(e)) {
            longestMs = std::max(longestMs, msSince(probe->posted));
            ++handled;
            return true;
        }
        return QWidget::event(e);
    }
};

// Posts a probe every 5 ms from a thread of its own while it lives, so a
// window thread that is held up cannot hold up the posting.
class Poster {
public:
    explicit Poster(Probe& probe) : thread_([this, &probe] {
        while (!stop_.load()) {
            QCoreApplication::postEvent(&probe, new ProbeEvent);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    })
    {
    }
    ~Poster()
    {
        stop_.store(true);
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Runs `change` and the event loop until the window has a result and has
// painted it; prints the time and the longest wait of an input event.
void timeViewChange(StringsWindow& window, Probe& probe, const char* what, const char* name,
                    const std::function<void()>& change)
{
    probe.longestMs = 0;
    probe.handled = 0;
    const auto start = Clock::now();
    {
        Poster poster(probe);
        change();
        QEventLoop loop;
        while (window.viewBusy())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        window.table->viewport()->repaint();
    }
    const double total = msSince(start);
    QApplication::processEvents();  // the last probes
    std::printf("%-7s %-40s %9.1f ms  answers within %6.1f ms (%d probes)  %zu shown\n", what, name, total,
                probe.longestMs, probe.handled, window.core().view().size());
}

void clickHeader(StringsWindow& window, std::size_t column)
{
    QHeaderView* header = window.table->horizontalHeader();
    // Columns shown only after a run that looked inside take no section otherwise.
    const int section = window.model().sectionOf(column);
    // As a click does: the same section flips the order.
    const bool again = header->sortIndicatorSection() == section && header->sortIndicatorOrder() == Qt::AscendingOrder;
    const Qt::SortOrder order = again ? Qt::DescendingOrder : Qt::AscendingOrder;
    header->setSortIndicator(section, order);
}

void measure(quarrow::ui::TForm1& form, ScriptedDialogs& dialogs, StringsWindow& window, Probe& probe,
             std::size_t count)
{
    double averageLength = 0;
    const std::string path = writeCorpus(count, averageLength);
    dialogs.openAnswer = QString::fromStdString(path);
    window.filterEdit->clear();
    window.caseBox->setChecked(false);
    window.regexBox->setChecked(false);
    window.table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    while (window.viewBusy())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);

    std::printf("\n== %zu strings ==\n", count);
    const long before = residentKiB();
    auto start = Clock::now();
    window.openButton->click();
    QApplication::processEvents();
    window.table->viewport()->repaint();
    const double fill = msSince(start);
    const std::size_t strings = window.core().store().count();
    const long added = residentKiB() - before;
    const double perString = 1024.0 * static_cast<double>(added) / static_cast<double>(strings);
    const double storePerString =
        static_cast<double>(window.core().store().bytesHeld()) / static_cast<double>(strings);
    std::printf("fill    %zu strings: run + first paint %.0f ms; resident +%ld MiB = %.1f bytes/string, of which "
                "the store %.1f (text averages %.1f bytes)\n",
                strings, fill, added / 1024, perString, storePerString, averageLength);

    // The same scan with the window's settings, keeping nothing.
    struct CountingSink final : quarrow::StringSink {
        void found(const quarrow::FoundString&) override { ++count; }
        std::size_t count = 0;
    };
    quarrow::StringsOptions options;
    options.minLength = window.minLengthBox->value();
    options.single = window.singleBox->isChecked();
    options.utf16le = window.utf16leBox->isChecked();
    options.utf16be = window.utf16beBox->isChecked();
    options.printable = window.characterSetBox->currentIndex() == 1;
    options.symbols = form.checkedSymbols();
    double engine = 1e100;
    for (int round = 0; round < 3; ++round) {
        CountingSink counting;
        const auto source = quarrow::FileSource::open(path);
        const auto t = Clock::now();
        quarrow::scanStrings(*source, options, counting);
        engine = std::min(engine, msSince(t));
    }
    std::printf("engine  the same scan keeping nothing %.0f ms (best of 3); window / engine %.2f\n", engine,
                fill / engine);

    const auto filter = [&](const char* name, const char* text, bool caseSensitive, bool regex) {
        window.caseBox->blockSignals(true);
        window.regexBox->blockSignals(true);
        window.caseBox->setChecked(caseSensitive);
        window.regexBox->setChecked(regex);
        window.caseBox->blockSignals(false);
        window.regexBox->blockSignals(false);
        timeViewChange(window, probe, "filter", name, [&] { window.filterEdit->setText(text); });
    };
    filter("substring quarrow, case-sensitive", "quarrow", true, false);
    filter("substring QUARROW, any case", "QUARROW", false, false);
    filter("regex q[a-z]+w$, any case", "q[a-z]+w$", false, true);
    filter("regex ^(\\w+\\s?)*$, case-sensitive", "^(\\w+\\s?)*$", true, true);
    filter("none (all shown)", "", false, false);

    const auto sort = [&](const char* name, std::size_t column) {
        timeViewChange(window, probe, "sort", name, [&] { clickHeader(window, column); });
    };
    sort("by text", quarrow::core::kTextColumn);
    sort("by text, descending", quarrow::core::kTextColumn);
    sort("by length", quarrow::core::kLengthColumn);
    sort("by encoding", quarrow::core::kEncodingColumn);
    sort("by script", quarrow::core::kScriptColumn);
    sort("by kind", quarrow::core::kKindColumn);
    sort("by offset", quarrow::core::kOffsetColumn);
    sort("by offset, descending", quarrow::core::kOffsetColumn);
    filter("substring quarrow over a sorted table", "quarrow", true, false);

    start = Clock::now();
    window.table->scrollToBottom();
    QApplication::processEvents();
    window.table->viewport()->repaint();
    std::printf("scroll  first -> last row %.2f ms\n", msSince(start));
    std::printf("resident after all: +%ld MiB\n", (residentKiB() - before) / 1024);
    std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    std::vector<std::size_t> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::stoull(argv[i]));
    if (counts.empty())
        counts.push_back(5'000'000);

    ScriptedDialogs dialogs;
    quarrow::ui::TForm1 form(dialogs);
    form.show();
    form.showStringsWindow();
    auto* window = form.findChild<StringsWindow*>("StringsWindow");
    Probe probe;
    // A key event made here first: the first one made sets up the keyboard
    // device it names, which must belong to this thread, not the poster's.
    (void)QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
    QApplication::processEvents();
    for (const std::size_t count : counts)
        measure(form, dialogs, *window, probe, count);
    return 0;
}

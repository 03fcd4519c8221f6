// Strings window figures at scale, printed as plain text: the real window
// runs on a generated file of COUNT strings (default five million), then
//   fill    time from "Find strings" to the painted table (scan included),
//           resident memory added per string and the store's share of it,
//           against the same scan with nothing kept (what quarrow-scan pays
//           before printing);
//   filter  a substring (case-sensitive and not) and a regular expression
//           over every string, each up to the repainted table;
//   sort    by text, by length, and back to offsets;
//   scroll  from the first row to the last.
// Usage: quarrow-strings-window-bench [COUNT]

#include "bench/resident_memory.h"
#include "bench/scripted_dialogs.h"
#include "ui/dialogs.h"
#include "io/byte_source.h"
#include "stores/string_store.h"
#include "strings/strings_scan.h"
#include "ui/strings_table_model.h"
#include "ui/strings_window.h"
#include "ui/tform1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using quarrow::bench::residentKiB;

using quarrow::bench::ScriptedDialogs;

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

void repaint(quarrow::ui::StringsWindow& window)
{
    QApplication::processEvents();
    window.table->viewport()->repaint();
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const std::size_t count = argc > 1 ? std::stoull(argv[1]) : 5'000'000;
    double averageLength = 0;
    const std::string path = writeCorpus(count, averageLength);

    ScriptedDialogs dialogs;
    dialogs.openAnswer = QString::fromStdString(path);
    quarrow::ui::TForm1 form(dialogs);
    form.show();
    form.showStringsWindow();
    auto* window = form.findChild<quarrow::ui::StringsWindow*>("StringsWindow");
    repaint(*window);

    const long before = residentKiB();
    auto start = Clock::now();
    window->openButton->click();
    repaint(*window);
    const double fill = msSince(start);
    const std::size_t strings = window->model().totalCount();
    const long added = residentKiB() - before;
    const double perString = 1024.0 * static_cast<double>(added) / static_cast<double>(strings);
    const double storePerString =
        static_cast<double>(window->model().store()->bytesHeld()) / static_cast<double>(strings);
    std::printf("fill    %zu strings: run + first paint %.0f ms; resident +%ld MiB = %.1f bytes/string, of which "
                "the store %.1f (text averages %.1f bytes)\n",
                strings, fill, added / 1024, perString, storePerString, averageLength);

    // The same scan with the window's settings, keeping nothing.
    struct CountingSink final : quarrow::StringSink {
        void found(const quarrow::FoundString&) override { ++count; }
        std::size_t count = 0;
    };
    quarrow::StringsOptions options;
    options.minLength = window->minLengthBox->value();
    options.single = window->singleBox->isChecked();
    options.utf16le = window->utf16leBox->isChecked();
    options.utf16be = window->utf16beBox->isChecked();
    options.printable = window->characterSetBox->currentIndex() == 1;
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

    // The filter text waits for a pause in the typing at this size; a
    // toggle applies it at once, so each figure is one pass over all strings.
    const auto timeFilter = [&](const char* name, const std::function<void()>& change) {
        const auto t = Clock::now();
        change();
        repaint(*window);
        std::printf("filter  %-34s %8.1f ms, %zu shown\n", name, msSince(t), window->model().shownCount());
    };
    window->filterEdit->setText("quarrow");
    timeFilter("substring, case-sensitive", [&] { window->caseBox->setChecked(true); });
    timeFilter("substring, any case", [&] { window->caseBox->setChecked(false); });
    window->filterEdit->setText("q[a-z]+w$");
    timeFilter("regex q[a-z]+w$, any case", [&] { window->regexBox->setChecked(true); });
    window->filterEdit->setText("");
    timeFilter("none (all shown)", [&] { window->regexBox->setChecked(false); });

    const auto timeSort = [&](const char* name, int column, Qt::SortOrder order) {
        const auto t = Clock::now();
        window->table->sortByColumn(column, order);
        repaint(*window);
        std::printf("sort    %-34s %8.1f ms\n", name, msSince(t));
    };
    timeSort("by text", quarrow::ui::StringsTableModel::TextColumn, Qt::AscendingOrder);
    timeSort("by length, descending", quarrow::ui::StringsTableModel::LengthColumn, Qt::DescendingOrder);
    timeSort("by offset", quarrow::ui::StringsTableModel::OffsetColumn, Qt::AscendingOrder);

    start = Clock::now();
    window->table->scrollToBottom();
    repaint(*window);
    std::printf("scroll  first -> last row %.2f ms\n", msSince(start));
    std::printf("resident after all: +%ld MiB\n", (residentKiB() - before) / 1024);
    std::filesystem::remove(path);
    return 0;
}

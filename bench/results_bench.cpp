// One press of "search" that finds nothing in a million rows, against one
// memmem pass over the same bytes; saving a million rows, against cp of a
// file of the same bytes.

#include "results/result_save.h"
#include "results/row_search.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

constexpr std::int64_t kRows = 1'000'000;
constexpr std::size_t kRowLength = 90;
// Starts with a common letter, so the search meets many false starts, and
// ends with a character no row holds.
constexpr std::string_view kAbsent = "the end!";

const quarrow::RowStore& millionRows()
{
    static const quarrow::RowStore store = [] {
        quarrow::RowStore s;
        std::mt19937 random(7);
        const std::string_view letters = "etaoinshrdlucmfwypvbgkjqxz      ETAOINSHRDLU0123456789";
        std::string row(kRowLength, ' ');
        for (std::int64_t i = 0; i < kRows; ++i) {
            for (auto& ch : row)
                ch = letters[random() % letters.size()];
            s.append(row, static_cast<std::uint64_t>(i) * kRowLength);
        }
        return s;
    }();
    return store;
}

void SearchMillionRowsFindsNothing(benchmark::State& state)
{
    const auto& rows = millionRows();
    for (auto _ : state) {
        auto found = quarrow::searchRows(rows, kRows - 1, 0, kAbsent);
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(rows.bytes().size()));
}
BENCHMARK(SearchMillionRowsFindsNothing)->Unit(benchmark::kMillisecond);

// The rule applied row by row with std::string_view::find, the way the
// search would go without the one-pass sweep.
void SearchRowByRowFindsNothing(benchmark::State& state)
{
    const auto& rows = millionRows();
    for (auto _ : state) {
        std::int64_t hits = 0;
        for (std::int64_t i = 0; i < kRows; ++i)
            hits += quarrow::rowContains(rows.row(i), kAbsent);
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(rows.bytes().size()));
}
BENCHMARK(SearchRowByRowFindsNothing)->Unit(benchmark::kMillisecond);

void MemmemOnePass(benchmark::State& state)
{
    const std::string buffer(millionRows().bytes());
    for (auto _ : state) {
        const void* hit = ::memmem(buffer.data(), buffer.size(), kAbsent.data(), kAbsent.size());
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}
BENCHMARK(MemmemOnePass)->Unit(benchmark::kMillisecond);

std::filesystem::path benchFolder()
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("quarrow-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

void SaveMillionRows(benchmark::State& state)
{
    const auto& rows = millionRows();
    const auto path = benchFolder() / "saved.txt";
    for (auto _ : state) {
        quarrow::ResultSave save(path);
        save.writeRows(rows, kRows - 1);
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(SaveMillionRows)->Unit(benchmark::kMillisecond);

// cp of a file holding exactly the bytes a save writes, onto an existing
// file as the save does.
void CpSameBytes(benchmark::State& state)
{
    const auto& rows = millionRows();
    const auto source = benchFolder() / "source.txt";
    const auto target = benchFolder() / "copy.txt";
    quarrow::ResultSave(source).writeRows(rows, kRows - 1);
    const std::string command = "cp '" + source.string() + "' '" + target.string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(source)));
    std::filesystem::remove(source);
    std::filesystem::remove(target);
}
BENCHMARK(CpSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Speed from memory of every inner loop, on mixed and all-zero data: the row
// scan and the strings mode on each path, and each stream-start finder.
#include "base/char_filter.h"
#include "bench/corpus_generator.h"
#include "decode/stream_starts.h"
#include "io/byte_source.h"
#include "rows/scan.h"
#include "strings/strings_scan.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace quarrow;

// 64 MiB per data set.
constexpr std::size_t kDataSize = std::size_t{64} << 20;

// A ByteSource over a string held by reference, so the string must outlive it; here the strings
// are function statics.
class MemoryInput : public ByteSource {
public:
    explicit MemoryInput(const std::string& bytes) : bytes_(bytes) {}
    std::size_t read(char* buffer, std::size_t capacity) override
    {
        // position_ never passes the size, so at the end n is 0, which ends the scan.
        const std::size_t n = std::min(capacity, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return n;
    }

private:
    const std::string& bytes_;
    std::size_t position_ = 0;
};

// Counts what it is given, as cheaply as a sink can.
class CountingSink : public RowSink {
public:
    std::size_t rows = 0;
    std::size_t bytes = 0;
    std::uint64_t lastOffset = 0;
    void appendRow(std::string_view row, std::uint64_t offset) override
    {
        ++rows;
        bytes += row.size();
        lastOffset = offset;
    }
};

// Built once, on first use, from a fixed seed, so every run and every path sees the same bytes.
const std::string& mixedData()
{
    static const std::string data = [] {
        std::string out(kDataSize, '\0');
        bench::CorpusGenerator(20261216).fill(out.data(), out.size());
        return out;
    }();
    return data;
}

const std::string& zeroData()
{
    static const std::string data(kDataSize, '\0');
    return data;
}

// This machine's shared libraries, in name order, up to the data size:
// machine code holds a possible stream start every hundred bytes or so, which
// the generated data does not, so it shows the finders' cost per candidate.
const std::string& programData()
{
    // If the directory is missing, the error code is set, the loop does not run and the data is
    // empty, and main then registers no program benchmarks.
    static const std::string data = [] {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/x86_64-linux-gnu", error)) {
            // Matches ".so" anywhere in the name, so versioned names such as libx.so.6 are
            // included.
            if (entry.is_regular_file(error) && entry.path().filename().string().find(".so") != std::string::npos)
                files.push_back(entry.path());
        }
        // Sorted so the same machine always gives the same bytes.
        std::sort(files.begin(), files.end());
        std::string out;
        for (const auto& file : files) {
            if (out.size() >= kDataSize)
                break;
            std::ifstream in(file, std::ios::binary);
            out.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Whole files are appended until the size is reached, and the overshoot from the last file
        // is cut off.
        out.resize(std::min(out.size(), kDataSize));
        return out;
    }();
    return data;
}

// Makes a new input and sink on every iteration, because MemoryInput's position only moves
// forward. The rows counter reports the last iteration's count.
void scanMemory(benchmark::State& state, ScanPath path, const std::string& data, std::int32_t width)
{
    const CharFilter filter{SymbolSet()};
    std::size_t rows = 0;
    for (auto _ : state) {
        MemoryInput input(data);
        CountingSink sink;
        ScanOptions options;
        options.path = path;
        scanSource(input, {INT32_MAX, width}, filter, sink, options);
        rows = sink.rows;
        benchmark::DoNotOptimize(sink.bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.counters["rows"] = static_cast<double>(rows);
}

// Counts the strings, as cheaply as a sink can.
class CountingStrings : public StringSink {
public:
    std::size_t strings = 0;
    std::size_t bytes = 0;
    void found(const FoundString& string) override
    {
        ++strings;
        bytes += string.text.size();
    }
};

// The strings mode from memory: GNU strings' characters, one encoding or all.
void stringsMemory(benchmark::State& state, ScanPath path, const std::string& data, bool allEncodings)
{
    StringsOptions options;
    options.printable = true;
    options.utf16le = options.utf16be = allEncodings;
    ScanOptions tuning;
    tuning.path = path;
    std::size_t strings = 0;
    for (auto _ : state) {
        CountingStrings sink;
        // Scans the string directly as a string_view, with no ByteSource copy in between.
        scanStrings(std::string_view(data), options, sink, tuning);
        strings = sink.strings;
        benchmark::DoNotOptimize(sink.bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.counters["strings"] = static_cast<double>(strings);
}

// Every position where a compressed stream may start, as the decoding source
// asks for them.
void findStarts(benchmark::State& state, StreamStartFinder find, const std::string& data)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        // Each call starts from one past the last position returned. The loop ends when the finder
        // returns a value not below the size, so found counts every position it reports.
        for (std::size_t p = 0; (p = find(bytes, p, data.size(), data.size())) < data.size(); ++p)
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.counters["candidates"] = static_cast<double>(found);
}

}  // namespace

int main(int argc, char** argv)
{
    for (ScanPath path : kScanPaths) {
        if (!scanPathSupported(path))
            continue;
        const std::string name = scanPathName(path);
        // std::cref keeps the registered arguments from holding a 64 MiB copy. The data is built
        // here, at registration, so building it is never timed.
        benchmark::RegisterBenchmark(("scan/mixed/" + name).c_str(), scanMemory, path, std::cref(mixedData()), 80)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("scan/zeros/" + name).c_str(), scanMemory, path, std::cref(zeroData()), 80)
            ->Unit(benchmark::kMillisecond);
    }
    for (ScanPath path : stringsLoopPaths()) {
        const std::string name = scanPathName(path);
        // Each strings path gets a single-encoding run and an all-encodings run on mixed data, and
        // an all-encodings run on zeros.
        benchmark::RegisterBenchmark(("strings/mixed/s/" + name).c_str(), stringsMemory, path, std::cref(mixedData()),
                                     false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("strings/mixed/all/" + name).c_str(), stringsMemory, path,
                                     std::cref(mixedData()), true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("strings/zeros/all/" + name).c_str(), stringsMemory, path,
                                     std::cref(zeroData()), true)
            ->Unit(benchmark::kMillisecond);
        // Programs: many short runs, where walking the runs costs more than the masks.
        if (!programData().empty()) {
            benchmark::RegisterBenchmark(("strings/programs/s/" + name).c_str(), stringsMemory, path,
                                         std::cref(programData()), false)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const PathLoop<StreamStartFinder>& finder : supportedStreamStartFinders()) {
        const std::string name = scanPathName(finder.path);
        benchmark::RegisterBenchmark(("stream-starts/mixed/" + name).c_str(), findStarts, finder.loop,
                                     std::cref(mixedData()))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("stream-starts/zeros/" + name).c_str(), findStarts, finder.loop,
                                     std::cref(zeroData()))
            ->Unit(benchmark::kMillisecond);
        if (!programData().empty()) {
            benchmark::RegisterBenchmark(("stream-starts/programs/" + name).c_str(), findStarts, finder.loop,
                                         std::cref(programData()))
                ->Unit(benchmark::kMillisecond);
        }
    }
    // Runs after registration. Any argument the library does not recognise ends the program with
    // status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

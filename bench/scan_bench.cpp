// Scan speed from memory, per inner loop, on mixed and all-zero data.
#include "io/byte_source.h"
#include "base/char_filter.h"
#include "bench/corpus_generator.h"
#include "rows/scan.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace quarrow;

constexpr std::size_t kDataSize = std::size_t{64} << 20;

class MemoryInput : public ByteSource {
public:
    explicit MemoryInput(const std::string& bytes) : bytes_(bytes) {}
    std::size_t read(char* buffer, std::size_t capacity) override
    {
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

}  // namespace

int main(int argc, char** argv)
{
    for (ScanPath path : {ScanPath::Reference, ScanPath::Portable, ScanPath::Avx2, ScanPath::Avx512}) {
        if (!scanPathSupported(path))
            continue;
        const std::string name = scanPathName(path);
        benchmark::RegisterBenchmark(("scan/mixed/" + name).c_str(), scanMemory, path, std::cref(mixedData()), 80)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("scan/zeros/" + name).c_str(), scanMemory, path, std::cref(zeroData()), 80)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The strings mode's text loops from memory, per loop: today's -e s as the
// yardstick, GNU's -U runs, and --charset for UTF-8, UTF-16LE, a single-byte
// and a multi-byte code page, each plain (reference) and fast.
#include "bench/corpus_generator.h"
#include "strings/strings_scan.h"
#include "text/charsets.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace quarrow;

// 32 MiB, from the same generator and seed as the scan benchmark's data.
constexpr std::size_t kDataSize = std::size_t{32} << 20;

const std::string& mixedData()
{
    static const std::string data = [] {
        std::string out(kDataSize, '\0');
        bench::CorpusGenerator(20261216).fill(out.data(), out.size());
        return out;
    }();
    return data;
}

class CountingSink : public StringSink {
public:
    std::size_t strings = 0;
    std::size_t bytes = 0;
    void found(const FoundString& s) override
    {
        ++strings;
        bytes += s.text.size();
    }
};

// The options are taken by value, so each registered benchmark keeps its own copy.
void scanText(benchmark::State& state, ScanPath path, StringsOptions options)
{
    const std::string& data = mixedData();
    std::size_t strings = 0;
    for (auto _ : state) {
        CountingSink sink;
        ScanOptions tuning;
        tuning.path = path;
        scanStrings(data, options, sink, tuning);
        strings = sink.strings;
        benchmark::DoNotOptimize(sink.bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.counters["strings"] = static_cast<double>(strings);
}

StringsOptions printable()
{
    StringsOptions o;
    o.printable = true;
    return o;
}

// Starts from the printable options, turns single off and eightBit on, and counts UTF-8 sequences
// as text.
StringsOptions gnuUtf8()
{
    StringsOptions o = printable();
    o.single = false;
    o.eightBit = true;
    o.utf8 = StringsOptions::Utf8Sequences::Text;
    return o;
}

// Only the named charset, with single off. The label is dereferenced without a check, so it must
// be one that charsetForLabel knows.
StringsOptions charset(const char* label)
{
    StringsOptions o;
    o.single = false;
    o.charsets = {charsetIndex(*charsetForLabel(label))};
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    // Names come out as, for example, "strings/-e s/" followed by the path name.
    const auto add = [](const std::string& name, ScanPath path, StringsOptions options) {
        benchmark::RegisterBenchmark((name + "/" + scanPathName(path)).c_str(), scanText, path, options)
            ->Unit(benchmark::kMillisecond);
    };
    // Skips paths this machine does not support. Each remaining path gets six benchmarks: -e s, -U
    // e and the four charsets.
    for (ScanPath path : {ScanPath::Reference, ScanPath::Portable, ScanPath::Avx2}) {
        if (!scanPathSupported(path))
            continue;
        add("strings/-e s", path, printable());
        add("strings/-U e", path, gnuUtf8());
        for (const char* label : {"utf-8", "utf-16le", "windows-1251", "shift_jis"})
            add(std::string("strings/--charset=") + label, path, charset(label));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

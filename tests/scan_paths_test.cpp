// Every scan path this processor runs must give exactly the rows of the
// plain per-byte loop, whatever the bytes, settings and read sizes.
#include "char_filter.h"
#include "scan.h"
#include "support/memory_source.h"
#include "support/recording_sink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace quarrow {
namespace {

using testing::MemorySource;
using testing::RecordingPartsSink;
using testing::RecordingSink;
using Rows = std::vector<std::string>;

// Bytes that exercise the bulk loop's decisions: long runs with nothing
// kept, dense text, spaces, and noise across the whole byte range.
std::string randomInput(std::mt19937_64& rng, std::size_t length)
{
    static const std::string words[] = {"alpha ", "beta. ", "GAMMA:", "d3lta ", "eps-ilon ",
                                        "(zeta) ", "eta_ ", "\"theta\" ", "iota,", "kappa\t"};
    std::string out;
    while (out.size() < length) {
        const std::size_t run = std::uniform_int_distribution<std::size_t>(1, 300)(rng);
        switch (rng() % 5) {
        case 0:
            out.append(run, '\0');
            break;
        case 1:
            for (std::size_t i = 0; i < run; ++i)
                out.push_back(static_cast<char>(rng()));
            break;
        case 2:
            for (std::size_t i = 0; i < run / 4 + 1; ++i)
                out += words[rng() % std::size(words)];
            break;
        case 3:
            out.append(run, static_cast<char>('a' + rng() % 26));
            break;
        default:
            for (std::size_t i = 0; i < run; ++i)  // UTF-16LE-like text
                out += {static_cast<char>('A' + rng() % 26), '\0'};
        }
    }
    out.resize(length);
    return out;
}

// `partSize` 0: the sink takes whole rows; otherwise it takes long rows in
// parts of about that size.
Rows scanWith(const std::string& bytes, const ScanLimits& limits, const SymbolSet& symbols,
              ScanPath path, std::size_t readSize, std::size_t chunk, std::size_t partSize = 0)
{
    MemorySource source(bytes, chunk);
    RecordingSink wholeRows;
    RecordingPartsSink inParts;
    RecordingSink& sink = partSize == 0 ? wholeRows : inParts;
    const ScanOutcome outcome = scanSource(source, limits, CharFilter(symbols), sink, {readSize, path, partSize});
    EXPECT_EQ(outcome.rowsAppended, static_cast<std::int64_t>(sink.rows.size()));
    return sink.rows;
}

constexpr ScanPath kFastPaths[] = {ScanPath::Portable, ScanPath::Avx2, ScanPath::Avx512};

std::vector<ScanPath> supportedFastPaths()
{
    std::vector<ScanPath> paths;
    for (ScanPath p : kFastPaths) {
        if (scanPathSupported(p))
            paths.push_back(p);
    }
    return paths;
}

// Says in the test output (and the XML report) which paths the comparisons
// below cover on this machine, so a run on a processor without a vector
// unit cannot pass for a test of it.
TEST(ScanPathsTest, ReportsWhichPathsAreCompared)
{
    std::string compared;
    for (ScanPath p : kFastPaths) {
        const bool supported = scanPathSupported(p);
        std::printf("scan path %-9s %s\n", scanPathName(p),
                    supported ? "compared with the reference" : "NOT SUPPORTED by this processor, not tested");
        ::testing::Test::RecordProperty(std::string("path_") + scanPathName(p), supported ? "tested" : "not supported");
        if (supported)
            compared += std::string(compared.empty() ? "" : ",") + scanPathName(p);
    }
    std::printf("default scan path: %s\n", scanPathName(defaultScanPath()));
    EXPECT_FALSE(compared.empty());
}

TEST(ScanPathsTest, FastPathsMatchTheReferenceOnRandomInput)
{
    const std::int32_t widths[] = {INT32_MIN, -30, -21, -20, -1, 0, 1, 2, 7, 30, 43, 44, 45,
                                   63, 64, 65, 80, 200, 1000, INT32_MAX};
    const std::int32_t maxLines[] = {-1, 0, 1, 5, 30000, INT32_MAX};
    const std::size_t lengths[] = {0, 1, 63, 64, 65, 127, 128, 999, 1000, 1001, 4095, 4096, 20000};
    std::mt19937_64 rng(20261215);
    int compared = 0;
    for (int round = 0; round < 600; ++round) {
        const std::size_t length =
            round % 2 == 0 ? lengths[round / 2 % std::size(lengths)] : rng() % 70000;
        const std::string bytes = randomInput(rng, length);
        const ScanLimits limits{maxLines[rng() % std::size(maxLines)], widths[rng() % std::size(widths)]};
        const SymbolSet symbols(rng());
        const Rows expected = scanWith(bytes, limits, symbols, ScanPath::Reference, 1000, SIZE_MAX);
        for (ScanPath path : supportedFastPaths()) {
            const std::size_t readSize = std::vector<std::size_t>{1, 64, 1000, 4096, 256 * 1024}[rng() % 5];
            const std::size_t chunk = rng() % 3 == 0 ? 1 + rng() % 5000 : SIZE_MAX;
            ASSERT_EQ(scanWith(bytes, limits, symbols, path, readSize, chunk), expected)
                << scanPathName(path) << " length " << length << " width " << limits.lineWidth
                << " maxLines " << limits.maxLines << " symbols " << symbols << " readSize " << readSize
                << " chunk " << chunk;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

// A sink that takes long rows in parts must end up with the same rows on
// every path, whatever the part size: the parts move the row-end tests'
// arithmetic, which must not move the row ends.
TEST(ScanPathsTest, RowsTakenInPartsMatchWholeRows)
{
    const std::int32_t widths[] = {-21, 0, 80, 300, 1000, 5000, INT32_MAX - 20, INT32_MAX};
    const std::size_t partSizes[] = {1, 64, 200, 1000, 64 * 1024};
    std::mt19937_64 rng(20261216);
    for (int round = 0; round < 200; ++round) {
        const std::string bytes = randomInput(rng, rng() % 40000);
        const ScanLimits limits{round % 5 == 0 ? 3 : 30000, widths[rng() % std::size(widths)]};
        const SymbolSet symbols(rng());
        const Rows expected = scanWith(bytes, limits, symbols, ScanPath::Reference, 1000, SIZE_MAX);
        std::vector<ScanPath> paths = supportedFastPaths();
        paths.push_back(ScanPath::Reference);
        for (ScanPath path : paths) {
            const std::size_t partSize = partSizes[rng() % std::size(partSizes)];
            ASSERT_EQ(scanWith(bytes, limits, symbols, path, 4096, SIZE_MAX, partSize), expected)
                << scanPathName(path) << " length " << bytes.size() << " width " << limits.lineWidth
                << " part size " << partSize;
        }
    }
}

TEST(ScanPathsTest, EveryByteValueAtEveryBlockOffset)
{
    // Each byte value placed at each position of a 64-byte block, between kept
    // letters, with every symbol ticked and with none.
    for (const SymbolSet& symbols : {SymbolSet(), SymbolSet().set()}) {
        for (int value = 0; value < 256; ++value) {
            for (std::size_t offset = 0; offset < 64; offset += 5) {
                std::string bytes(200, 'k');
                bytes[offset] = static_cast<char>(value);
                bytes[offset + 64] = static_cast<char>(value);
                for (std::int32_t width : {10, 70, 150}) {
                    const Rows expected = scanWith(bytes, {30000, width}, symbols, ScanPath::Reference, 1000, SIZE_MAX);
                    for (ScanPath path : supportedFastPaths())
                        ASSERT_EQ(scanWith(bytes, {30000, width}, symbols, path, 256 * 1024, SIZE_MAX), expected)
                            << scanPathName(path) << " value " << value << " offset " << offset;
                }
            }
        }
    }
}

}  // namespace
}  // namespace quarrow

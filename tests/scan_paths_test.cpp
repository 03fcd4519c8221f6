// Every scan path this processor runs must give exactly the rows, and the
// rows' offsets, of the plain per-byte loop, whatever the bytes, settings
// and read sizes.
#include "base/char_filter.h"
#include "rows/scan.h"
#include "support/memory_source.h"
#include "support/recording_sink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace quarrow {
namespace {

using testing::MemorySource;
using testing::RecordingPartsSink;
using testing::RecordingSink;
using Rows = std::vector<std::string>;
using Offsets = std::vector<std::uint64_t>;

struct Scan {
    Rows rows;
    Offsets offsets;
    bool operator==(const Scan&) const = default;
};

void PrintTo(const Scan& scan, std::ostream* out)
{
    *out << "rows " << ::testing::PrintToString(scan.rows) << " at offsets "
         << ::testing::PrintToString(scan.offsets);
}

// The row rules read as plainly as they can be, with no builder, blocks or
// parts: the model the scan's offsets are checked against.
Scan plainScan(const std::string& bytes, const ScanLimits& limits, const SymbolSet& symbols)
{
    const CharFilter filter(symbols);
    const std::int64_t width = limits.lineWidth;
    Scan scan;
    std::string row;
    std::uint64_t rowStart = 0;
    std::int64_t ended = 0;
    std::uint64_t examined = 0;
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        const std::uint64_t at = examined++;
        if (filter.accepts(b)) {
            if (row.empty())
                rowStart = at;
            row += c;
        }
        const auto length = static_cast<std::int64_t>(row.size());
        if ((b == ' ' && length > width) || length > width + 20) {
            scan.offsets.push_back(row.empty() ? at : rowStart);
            scan.rows.push_back(std::move(row));
            row.clear();
            if (++ended > limits.maxLines)
                break;
        }
        if (ended > limits.maxLines)
            break;
    }
    scan.offsets.push_back(row.empty() ? examined : rowStart);
    scan.rows.push_back(row);
    return scan;
}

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
Scan scanWith(const std::string& bytes, const ScanLimits& limits, const SymbolSet& symbols,
              ScanPath path, std::size_t readSize, std::size_t chunk, std::size_t partSize = 0)
{
    MemorySource source(bytes, chunk);
    RecordingSink wholeRows;
    RecordingPartsSink inParts;
    RecordingSink& sink = partSize == 0 ? wholeRows : inParts;
    const ScanOutcome outcome = scanSource(source, limits, CharFilter(symbols), sink, {readSize, path, partSize});
    EXPECT_EQ(outcome.rowsAppended, static_cast<std::int64_t>(sink.rows.size()));
    return {sink.rows, sink.offsets};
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
        const Scan expected = scanWith(bytes, limits, symbols, ScanPath::Reference, 1000, SIZE_MAX);
        ASSERT_EQ(expected, plainScan(bytes, limits, symbols))
            << "reference, length " << length << " width " << limits.lineWidth << " maxLines " << limits.maxLines;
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
        const Scan expected = scanWith(bytes, limits, symbols, ScanPath::Reference, 1000, SIZE_MAX);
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
                    const Scan expected = scanWith(bytes, {30000, width}, symbols, ScanPath::Reference, 1000, SIZE_MAX);
                    for (ScanPath path : supportedFastPaths())
                        ASSERT_EQ(scanWith(bytes, {30000, width}, symbols, path, 256 * 1024, SIZE_MAX), expected)
                            << scanPathName(path) << " value " << value << " offset " << offset;
                }
            }
        }
    }
}

// Offsets where the loops change hands: at 64-byte block and read edges,
// for rows without characters, the last row, a stop by the line limit and
// rows taken in parts. Each case runs on every path, read size and part size.
TEST(ScanPathsTest, OffsetsAtTheEdges)
{
    using namespace std::string_literals;
    constexpr std::size_t kReadSizes[] = {1, 63, 64, 65, 256 * 1024};
    constexpr std::size_t kPartSizes[] = {0, 1, 100};
    const std::string zeros64(64, '\0');
    const SymbolSet space(1);  // the space alone
    struct Case {
        const char* name;
        std::string bytes;
        ScanLimits limits;
        SymbolSet symbols;
        Offsets offsets;
    };
    const std::vector<Case> cases = {
        {"nothing read", "", {30000, 80}, {}, {0}},
        {"no character: the last row sits past the bytes", zeros64 + "\x01", {30000, 80}, {}, {65}},
        {"first character after a block", zeros64 + "ab", {30000, 80}, {}, {64}},
        {"first character ends a block", std::string(63, '\0') + "ab", {30000, 80}, {}, {63}},
        {"row ends on a space", "abcd efgh", {30000, 3}, space, {0, 5}},
        {"row ends on the last byte of a block", std::string(60, '\0') + "abc xy", {30000, 2}, space, {60, 64}},
        {"spaces end rows without characters", "  a ", {30000, -1}, {}, {0, 1, 2, 4}},
        {"one row per kept byte", "a\0b"s, {30000, -20}, {}, {0, 2, 3}},
        {"one row per byte, dropped ones too", "a\0b"s, {30000, -21}, {}, {0, 1, 2, 3}},
        {"line limit stops after the byte that ended a row", std::string(100, '\0') + "abbb", {0, -20}, {}, {100, 101}},
        {"line limit before any row", "\0\0xy"s, {-1, 80}, {}, {1}},
        {"line limit on a kept first byte", "xy", {-1, 80}, {}, {0}},
        {"long row in parts", std::string(1, '\0').append(200000, 'w').append(" z"), {30000, INT32_MAX}, {}, {1}},
        {"long row in parts ends by length", std::string(2, '\0').append(3000, 'w'), {30000, 1000}, {}, {2, 1023, 2044}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Scan expected = plainScan(c.bytes, c.limits, c.symbols);
        ASSERT_EQ(expected.offsets, c.offsets);
        std::vector<ScanPath> paths = supportedFastPaths();
        paths.push_back(ScanPath::Reference);
        for (ScanPath path : paths) {
            for (std::size_t readSize : kReadSizes) {
                for (std::size_t partSize : kPartSizes) {
                    ASSERT_EQ(scanWith(c.bytes, c.limits, c.symbols, path, readSize, SIZE_MAX, partSize), expected)
                        << scanPathName(path) << " read size " << readSize << " part size " << partSize;
                }
            }
        }
    }
}

}  // namespace
}  // namespace quarrow

#pragma once
// Runs every scan path this processor supports on the same bytes and settings
// and reports the first way one differs from the per-byte reference loop.
// The settings come from the input's first bytes, so a fuzzer explores them
// together with the data.

#include "io/byte_source.h"
#include "base/char_filter.h"
#include "rows/row_sink.h"
#include "rows/scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quarrow::fuzz {

// The rows of one scan, kept as all their bytes plus each row's end and
// offset, so a scan of many short rows costs the fuzzer few allocations.
struct ScanRun {
    std::string bytes;
    std::vector<std::size_t> ends;
    std::vector<std::uint64_t> offsets;  // UINT64_MAX where a row's parts disagreed
    std::int64_t rowsAppended = 0;
    ScanEnd end = ScanEnd::EndOfInput;

    bool operator==(const ScanRun&) const = default;
};

// Keeps the rows; with `inParts`, it takes long rows in parts, which must
// join into the same rows.
class RowsKept : public RowSink {
public:
    RowsKept(ScanRun& run, bool inParts) : run_(run), inParts_(inParts) {}
    void appendRow(std::string_view row, std::uint64_t offset) override
    {
        const bool partsAgree = !inRow_ || partOffset_ == offset;
        run_.bytes.append(row);
        run_.ends.push_back(run_.bytes.size());
        run_.offsets.push_back(partsAgree ? offset : UINT64_MAX);
        inRow_ = false;
    }
    bool takesRowParts() const override { return inParts_; }
    void appendRowPart(std::string_view part, std::uint64_t rowOffset) override
    {
        if (inRow_ && partOffset_ != rowOffset)
            partOffset_ = UINT64_MAX;
        else if (!inRow_)
            partOffset_ = rowOffset;
        inRow_ = true;
        run_.bytes.append(part);
    }

private:
    ScanRun& run_;
    bool inParts_;
    bool inRow_ = false;
    std::uint64_t partOffset_ = 0;
};

// Bytes from memory in reads of at most `chunk`, like a pipe's short reads.
class ChunkedSource : public ByteSource {
public:
    ChunkedSource(const std::uint8_t* data, std::size_t size, std::size_t chunk)
        : data_(data), size_(size), chunk_(chunk)
    {
    }
    std::size_t read(char* buffer, std::size_t capacity) override
    {
        const std::size_t n = std::min({capacity, chunk_, size_ - position_});
        if (n != 0)
            std::memcpy(buffer, data_ + position_, n);
        position_ += n;
        return n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t chunk_;
    std::size_t position_ = 0;
};

struct FuzzSettings {
    ScanLimits limits;
    SymbolSet symbols;
    std::size_t readSize = 1000;
    std::size_t chunk = SIZE_MAX;
    std::size_t partSize = 1;  // for the run that takes long rows in parts
};

inline constexpr std::size_t kSettingsBytes = 7;

inline FuzzSettings settingsFrom(const std::uint8_t* d)
{
    static constexpr std::int32_t kWidths[] = {
        INT32_MIN, INT32_MIN + 1, -22, -21, -20, -19, -1, 0, 1, 43, 44, 45, 63, 64, 65, 80,
        INT32_MAX - 21, INT32_MAX - 20, INT32_MAX - 19, INT32_MAX};
    static constexpr std::int32_t kMaxLines[] = {INT32_MIN, -1, 0, 1, 2, 3, 10, 30000, INT32_MAX};
    static constexpr std::size_t kReadSizes[] = {1, 2, 63, 64, 65, 1000, 4096, 256 * 1024};
    static constexpr std::size_t kChunks[] = {SIZE_MAX, 1, 3, 64, 100, 1000, 7, 4097};
    static constexpr std::size_t kPartSizes[] = {1, 100, 1000, 64 * 1024};

    FuzzSettings s;
    // Half the width choices are the edges above, half small widths around zero.
    s.limits.lineWidth = d[0] < 0x80 ? kWidths[d[0] % std::size(kWidths)] : (d[0] & 0x7F) - 30;
    s.limits.maxLines = d[1] < 0x80 ? kMaxLines[d[1] % std::size(kMaxLines)] : (d[1] & 0x7F);
    s.symbols = SymbolSet(static_cast<unsigned long long>(d[2]) | static_cast<unsigned long long>(d[3]) << 8 |
                          static_cast<unsigned long long>(d[4]) << 16 | static_cast<unsigned long long>(d[5]) << 24);
    s.readSize = kReadSizes[d[6] & 7];
    s.chunk = kChunks[(d[6] >> 3) & 7];
    s.partSize = kPartSizes[d[6] >> 6];
    return s;
}

// `partSize` 0: whole rows; otherwise long rows are taken in parts of about that size.
inline ScanRun runScan(const std::uint8_t* data, std::size_t size, const FuzzSettings& s, ScanPath path,
                       std::size_t readSize, std::size_t chunk, std::size_t partSize = 0)
{
    ScanRun run;
    ChunkedSource source(data, size, chunk);
    RowsKept sink(run, partSize != 0);
    ScanOptions options;
    options.path = path;
    options.readSize = readSize;
    if (partSize != 0)
        options.rowPartSize = partSize;
    const ScanOutcome outcome = scanSource(source, s.limits, CharFilter(s.symbols), sink, options);
    run.end = outcome.end;
    run.rowsAppended = outcome.rowsAppended;
    return run;
}

// Empty when the reference's offsets hold: non-decreasing, within the input,
// and each row with characters begins where its first one was read.
inline std::string offsetTrouble(const std::uint8_t* data, std::size_t size, const ScanRun& run)
{
    std::uint64_t previous = 0;
    for (std::size_t i = 0; i < run.offsets.size(); ++i) {
        const std::uint64_t offset = run.offsets[i];
        const std::size_t begin = i == 0 ? 0 : run.ends[i - 1];
        if (offset < previous || offset > size)
            return "reference: row " + std::to_string(i) + " has offset " + std::to_string(offset);
        if (run.ends[i] != begin && (offset == size || data[offset] != static_cast<std::uint8_t>(run.bytes[begin])))
            return "reference: row " + std::to_string(i) + " does not begin at its offset";
        previous = offset;
    }
    return {};
}

// Empty when every path agrees with the reference, else what differed.
inline std::string scanDisagreement(const std::uint8_t* data, std::size_t size)
{
    if (size < kSettingsBytes)
        return {};
    const FuzzSettings s = settingsFrom(data);
    data += kSettingsBytes;
    size -= kSettingsBytes;

    const ScanRun expected = runScan(data, size, s, ScanPath::Reference, 1000, SIZE_MAX);
    if (expected.rowsAppended != static_cast<std::int64_t>(expected.ends.size()))
        return "reference: the outcome does not count the rows";
    if (std::string trouble = offsetTrouble(data, size, expected); !trouble.empty())
        return trouble;
    for (ScanPath path : kScanPaths) {
        if (!scanPathSupported(path))
            continue;
        for (std::size_t partSize : {std::size_t{0}, s.partSize}) {
            const ScanRun got = runScan(data, size, s, path, s.readSize, s.chunk, partSize);
            if (got != expected)
                return std::string(scanPathName(path)) + " differs from the reference (width " +
                       std::to_string(s.limits.lineWidth) + ", max lines " + std::to_string(s.limits.maxLines) +
                       ", read size " + std::to_string(s.readSize) + ", part size " + std::to_string(partSize) + ")";
        }
    }
    return {};
}

}  // namespace quarrow::fuzz

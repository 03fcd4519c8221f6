#pragma once
// Looks for compressed streams in arbitrary bytes and decodes them, once in
// large reads with the reference stream-start finder and once in the small,
// uneven reads the input's first bytes choose with the fastest finder, once
// more with zlib alone for every deflate stream (the reference), and
// reports the first way the two runs differ or break a bound:
// the same bytes must come out however the input is cut, no read may hand
// out more than asked, and the decoded bytes stay within the limit.

#include "checks/scan_agreement.h"
#include "decode/decoding_source.h"
#include "decode/deflate_decoder.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quarrow::fuzz {

struct DecodeRun {
    std::string bytes;
    std::vector<OriginMark> marks;
    std::uint64_t rawConsumed = 0;
    std::string fault;
};

inline DecodeRun runDecode(const std::uint8_t* data, std::size_t size, const DecodeSettings& settings,
                           std::size_t chunk, std::size_t readSize, ScanPath path)
{
    DecodeRun run;
    ChunkedSource raw(data, size, chunk);
    ScanOptions tuning;
    tuning.path = path;
    DecodingSource source(raw, settings, tuning);
    source.setOriginListener([&run](const OriginMark& mark) { run.marks.push_back(mark); });
    std::vector<char> buffer(readSize);
    for (;;) {
        const std::size_t got = source.read(buffer.data(), readSize);
        if (got == 0)
            break;
        if (got > readSize) {
            run.fault = "a read handed out more than asked";
            break;
        }
        run.bytes.append(buffer.data(), got);
    }
    run.rawConsumed = source.rawBytesConsumed();
    return run;
}

// Empty when both runs agree and keep the bounds, else what went wrong.
inline std::string decodeDisagreement(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return {};
    static constexpr std::size_t kChunks[] = {SIZE_MAX, 1, 7, 64, 1000, 4097, 65536, 300000};
    static constexpr std::size_t kReadSizes[] = {1, 3, 64, 1000, 4096, 65537, 256 * 1024, 1 << 20};
    DecodeSettings settings;
    settings.factor = 1 + (data[1] & 7);
    settings.floorBytes = static_cast<std::uint64_t>(data[1] >> 3) * 4096;
    const std::size_t chunk = kChunks[data[0] & 7];
    const std::size_t readSize = kReadSizes[(data[0] >> 3) & 7];
    data += 2;
    size -= 2;

    const DecodeRun whole = runDecode(data, size, settings, SIZE_MAX, 256 * 1024, ScanPath::Reference);
    const DecodeRun cut = runDecode(data, size, settings, chunk, readSize, defaultScanPath());
    for (const DecodeRun* run : {&whole, &cut}) {
        if (!run->fault.empty())
            return run->fault;
        if (run->rawConsumed != size)
            return "the input was not read to its end";
    }
    if (cut.bytes != whole.bytes)
        return "the output depends on how the input was cut (chunk " + std::to_string(chunk) + ", read " +
               std::to_string(readSize) + ") or on the stream-start finder";
    useReferenceInflate(true);
    const DecodeRun reference = runDecode(data, size, settings, SIZE_MAX, 256 * 1024, ScanPath::Reference);
    useReferenceInflate(false);
    const auto sameMark = [](const OriginMark& a, const OriginMark& b) {
        return a.outputPosition == b.outputPosition && a.fileOffset == b.fileOffset && a.stream == b.stream;
    };
    if (reference.bytes != whole.bytes || reference.rawConsumed != whole.rawConsumed ||
        !std::equal(reference.marks.begin(), reference.marks.end(), whole.marks.begin(), whole.marks.end(), sameMark))
        return "the fast inflate and zlib's differ";
    // Each level counts against its own limit, and may pass it by one trial.
    const std::uint64_t bound =
        size + DecodingSource::kMaxDepth * (decodedByteLimit(size, settings) + DecodingSource::kTrialBytes);
    if (whole.bytes.size() > bound)
        return "more bytes came out than the limit allows";
    std::uint64_t previous = 0;
    for (const OriginMark& mark : whole.marks) {
        if (mark.outputPosition < previous || mark.outputPosition >= std::max<std::uint64_t>(whole.bytes.size(), 1) ||
            mark.fileOffset >= std::max<std::uint64_t>(size, 1))
            return "an origin mark is out of order or out of range";
        previous = mark.outputPosition;
    }
    if (!whole.bytes.empty() && (whole.marks.empty() || whole.marks.front().outputPosition != 0))
        return "the output does not start with an origin mark";
    return {};
}

}  // namespace quarrow::fuzz

#pragma once
// Runs the plain and the fast loops of one charset (--charset) on the same
// bytes and settings, read in the same sizes, and reports the first way they
// differ; then reads the records of the fast one back from JSON. The
// settings come from the input's first bytes: the charset, the minimum, the
// noise rule, the read size and how short the reads are.

#include "checks/strings_agreement.h"
#include "text/charsets.h"

#include <string>
#include <vector>

namespace quarrow::fuzz {

inline constexpr std::size_t kCharsetSettingsBytes = 3;

inline std::vector<FoundRecord> runCharset(const std::uint8_t* data, std::size_t size, const StringsOptions& o,
                                           ScanPath path, std::size_t readSize, std::size_t chunk)
{
    return runStrings(data, size, o, path, readSize, chunk);
}

// Empty when both loops find the same runs.
inline std::string charsetDisagreement(const std::uint8_t* data, std::size_t size)
{
    if (size < kCharsetSettingsBytes)
        return {};
    const auto all = charsets();
    StringsOptions o;
    o.single = false;
    const std::size_t index = data[0] % all.size();
    o.charsets = {static_cast<std::uint8_t>(index)};
    // Now and then a second charset, so the merge and the ASCII rule work too.
    if (data[1] & 0x80)
        o.charsets.push_back(static_cast<std::uint8_t>((index + 1 + data[2] % (all.size() - 1)) % all.size()));
    o.minLength = 1 + data[1] % 9;
    o.keepNoise = data[1] & 0x40;
    static constexpr std::size_t kReadSizes[] = {1, 2, 3, 7, 64, 65, 4096, 256 * 1024};
    static constexpr std::size_t kChunks[] = {SIZE_MAX, 1, 3, 5, 64, 100, 1000, 4097};
    const std::size_t readSize = kReadSizes[data[2] & 7];
    const std::size_t chunk = kChunks[(data[2] >> 3) & 7];
    data += kCharsetSettingsBytes;
    size -= kCharsetSettingsBytes;

    const std::string setting = std::string(" (") + std::string(all[index].name) + ", min " +
                                std::to_string(o.minLength) + (o.keepNoise ? ", noise kept" : "") + ", read size " +
                                std::to_string(readSize) + ")";
    const std::vector<FoundRecord> plain = runCharset(data, size, o, ScanPath::Reference, readSize, chunk);
    const std::vector<FoundRecord> fast = runCharset(data, size, o, ScanPath::Portable, readSize, chunk);
    if (plain != fast)
        return "the fast loop differs from the plain one" + setting;
    // Reading all at once changes nothing either.
    if (runCharset(data, size, o, ScanPath::Portable, 256 * 1024, SIZE_MAX) != plain)
        return "the runs depend on the read size" + setting;
    for (const FoundRecord& r : plain) {
        FoundString found{r.offset, r.encoding, r.text, false};
        std::string json;
        appendJsonRecord(json, found);
        if (json.find("\"text\":") == std::string::npos || json.back() != '\n')
            return "JSON record is not whole: " + json;
    }
    return {};
}

}  // namespace quarrow::fuzz

#pragma once
// What the strings mode hands on: one run of text with its offset and
// encoding, and the sink that takes it.

#include "base/origin.h"
#include "base/scan_options.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarrow {

enum class StringEncoding : char { Single = 's', Utf16Le = 'l', Utf16Be = 'b' };

struct FoundString {
    std::uint64_t offset;  // of the first byte of the first character
    StringEncoding encoding;
    std::string_view text;  // one byte per character; valid during found() only
    // With one encoding, a run longer than kStringPieceLength characters
    // arrives in pieces of that length, each with its own offset; continues
    // is true on every piece but the last, and nothing else arrives between
    // the pieces of one run. (With several encodings pieces stand alone, see
    // above, and continues is always false.)
    bool continues = false;
    // Set only when the scan looks inside compressed data: what holds the
    // string and where it lies in it (offset is then already the file's).
    std::optional<Origin> origin = std::nullopt;
    // Set only when the scan maps a disk image to its files: the file holding
    // the string's first character. Valid during found() only.
    const FilePlace* place = nullptr;
};

inline constexpr std::size_t kStringPieceLength = std::size_t{1} << 20;
inline constexpr std::size_t kMergedPieceLength = std::size_t{1} << 16;

class StringSink {
public:
    virtual ~StringSink() = default;

    // Throws quarrow::Error when the string cannot be taken; the scan then
    // stops with that error.
    virtual void found(const FoundString&) = 0;

    // Asked after every read (and between waits on a silent input);
    // rowsAppended counts the strings found. False cancels the scan.
    virtual bool keepGoing(const ScanProgress&) { return true; }
};

const char* stringEncodingName(StringEncoding encoding);  // "s", "l" or "b"

}  // namespace quarrow

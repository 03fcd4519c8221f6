#pragma once
// What the strings mode hands on: one run of text with its offset and
// encoding, and the sink that takes it.

#include "base/file_place.h"
#include "base/origin.h"
#include "base/scan_options.h"
#include "text/scripts.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarrow {

// s, l and b: today's single bytes and UTF-16; S, L and B: GNU strings'
// 8-bit bytes and 32-bit units; Utf8: GNU's -U, single bytes in which a
// UTF-8 sequence is one character (text holds the bytes as found).
enum class StringEncoding : char {
    Single = 's',
    Utf16Le = 'l',
    Utf16Be = 'b',
    Eight = 'S',
    Utf32Le = 'L',
    Utf32Be = 'B',
    Utf8 = 'u',
    Charset = 'c',  // --charset: FoundString::charset names it, text is UTF-8
};

// The file's bytes behind each byte of a string's text: 1 where the text
// is the bytes as found (s, S and GNU's UTF-8 runs), 2 and 4 for UTF-16 and
// UTF-32, whose text keeps one byte a unit; 0 for a charset run, whose text
// is UTF-8 made from other bytes.
constexpr unsigned fileBytesPerTextByte(StringEncoding encoding)
{
    switch (encoding) {
    case StringEncoding::Single:
    case StringEncoding::Eight:
    case StringEncoding::Utf8:
        return 1;
    case StringEncoding::Utf16Le:
    case StringEncoding::Utf16Be:
        return 2;
    case StringEncoding::Utf32Le:
    case StringEncoding::Utf32Be:
        return 4;
    case StringEncoding::Charset:
        return 0;
    }
    return 0;
}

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
    // GNU's -U only: the run starts at the byte that cut short a broken UTF-8
    // sequence, which had ended a reported run (GNU strings 2.40 prints such
    // a run's offset 2^32 too high; --printable does the same).
    bool afterCutSequence = false;
    // Charset runs: the charset's place in charsets() (text/charsets.h).
    std::uint8_t charset = 0;
    // Charset runs: the run's main script (text/text_model.h); kNoScript
    // for the others, whose records work it out from the text.
    ScriptCode script = kNoScript;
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
    // itemsFound counts the strings found. False cancels the scan.
    virtual bool keepGoing(const ScanProgress&) { return true; }
};

// "s", "l", "b", "S", "L", "B", "utf-8" or, for Charset, "charset".
const char* stringEncodingName(StringEncoding encoding);

// What the records call the string's encoding: its charset's label for a
// charset run, stringEncodingName() for the others.
std::string_view encodingLabel(const FoundString& string);

// How many characters the text holds: one per byte, but one per UTF-8
// sequence for Utf8 and Charset.
std::uint64_t characterCount(const FoundString& string);

// The run's main script, worked out from the text when the scan did not.
ScriptCode mainScript(const FoundString& string);

// The order of strings that start at the same offset: single bytes (s, S
// or -U), then little-endian, then big-endian, UTF-16 before UTF-32; charset
// runs last.
constexpr int encodingRank(StringEncoding encoding)
{
    switch (encoding) {
    case StringEncoding::Single:
    case StringEncoding::Eight:
    case StringEncoding::Utf8:
        return 0;
    case StringEncoding::Utf16Le:
        return 1;
    case StringEncoding::Utf16Be:
        return 2;
    case StringEncoding::Utf32Le:
        return 3;
    case StringEncoding::Utf32Be:
        return 4;
    case StringEncoding::Charset:
        break;
    }
    return 5;
}

}  // namespace quarrow

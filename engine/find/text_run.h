#pragma once
// What the finders read: one run of text as the strings mode found it, with
// where it lies and in which encoding. The text is UTF-8 (plain ASCII is
// UTF-8) or single bytes; a find inside it is placed by its distance from the
// run's first byte, counted in the scanned bytes, so an encoding whose
// characters take several bytes, a fixed or a varying number, plugs in here.

#include "base/origin.h"
#include "strings/found_string.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarrow {

// For encodings whose text bytes and scanned bytes keep no fixed ratio: the
// distance in scanned bytes from the run's start to the text byte at index.
class TextPositions {
public:
    virtual ~TextPositions() = default;
    virtual std::uint64_t distanceOf(std::size_t index) const = 0;
};

struct TextRun {
    std::uint64_t offset = 0;      // of the run's first byte in the scanned bytes
    std::string_view encoding;     // as the strings records name it: "s", "l", "b", ...
    std::string_view text;         // valid while the finders look at it
    unsigned bytesPerChar = 1;     // scanned bytes per text byte, when fixed
    const TextPositions* positions = nullptr;  // when not fixed
    // Set when the scan looks inside compressed data; offset is then
    // already the file's (see FoundString::origin).
    std::optional<Origin> origin = std::nullopt;

    std::uint64_t distanceOf(std::size_t index) const
    {
        return positions ? positions->distanceOf(index) : std::uint64_t{index} * bytesPerChar;
    }
};

// The run of a string the strings mode found: single bytes, or UTF-16 with
// one text byte per two-byte character.
TextRun textRunOf(const FoundString& string);

}  // namespace quarrow

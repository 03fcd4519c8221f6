#pragma once
// A place in the scanned file as the user reads and types it: a file offset,
// or for a byte decoded from a compressed stream the stream's offset in the
// file and the byte's offset in the stream's output, joined by a plus sign
// ("0x1DB+0x5F0"). The rows' tooltips, "Copy offset", "Go to offset..." and
// the strings window's jump all speak this form.

#include "base/offset_radix.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarrow::core {

struct FileSpot {
    std::uint64_t offset = 0;                    // in the file; a stream's: where it begins
    std::optional<std::uint64_t> streamOffset;   // within the stream's output
};

std::string placeText(const FileSpot& spot, OffsetRadix radix);

// Reads "8000", "0x1F40", "$1F40" or two of those joined by '+', spaces
// around each allowed. Throws Error("'%s' is not a valid integer value")
// naming the whole text.
FileSpot readPlaceText(std::string_view text);

}  // namespace quarrow::core

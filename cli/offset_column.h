#pragma once
// The offset written before each row with -t, laid out as `strings -t`
// lays it out: right-aligned in seven columns, then one space. Wider
// offsets take more columns.

#include "base/offset_radix.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarrow::cli {

// "d", "o" or "x"; nothing for any other text.
std::optional<OffsetRadix> offsetRadixNamed(std::string_view name);

// Room for the widest offset (22 octal digits) and the space.
using OffsetColumnBuffer = std::array<char, 32>;

// The column for `offset`, written into `buffer`.
std::string_view offsetColumn(std::uint64_t offset, OffsetRadix radix, OffsetColumnBuffer& buffer);

}  // namespace quarrow::cli

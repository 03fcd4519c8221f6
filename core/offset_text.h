#pragma once
// How the strings window writes an offset: 0x1F40 in hex, 8000 in decimal,
// 017500 in octal (a leading 0, as C writes octal).

#include "base/offset_radix.h"

#include <cstdint>
#include <string>

namespace quarrow::core {

std::string offsetText(std::uint64_t offset, OffsetRadix radix);

}  // namespace quarrow::core

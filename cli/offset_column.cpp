/*
 * Turns the -t radix letter into an OffsetRadix, and lays out an offset in a caller's buffer as
 * seven right-aligned columns followed by one space.
 */
#include "cli/offset_column.h"

#include <charconv>
#include <cstring>

namespace quarrow::cli {

std::optional<OffsetRadix> offsetRadixNamed(std::string_view name)
{
    if (name == "d")
        return OffsetRadix::Decimal;
    if (name == "o")
        return OffsetRadix::Octal;
    if (name == "x")
        return OffsetRadix::Hex;
    return std::nullopt;
}

std::string_view offsetColumn(std::uint64_t offset, OffsetRadix radix, OffsetColumnBuffer& buffer)
{
    constexpr std::size_t kWidth = 7;
    char digits[24];
    // The radix's value is used as the base.
    const auto end = std::to_chars(digits, digits + sizeof digits, offset, static_cast<int>(radix)).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    // For 255 in hex the digits are "ff", so pad is 5 and the view is five spaces, ff and a space.
    const std::size_t pad = length < kWidth ? kWidth - length : 0;
    std::memset(buffer.data(), ' ', pad);
    std::memcpy(buffer.data() + pad, digits, length);
    buffer[pad + length] = ' ';
    return {buffer.data(), pad + length + 1};
}

}  // namespace quarrow::cli

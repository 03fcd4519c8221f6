/*
 * Writes an offset in the chosen radix, with the prefix that radix is read back with.
 */
#include "core/offset_text.h"

#include <charconv>

namespace quarrow::core {

std::string offsetText(std::uint64_t offset, OffsetRadix radix)
{
    char digits[24];
    // The radix's enum value is passed as the base. 24 characters hold any 64-bit value, which
    // needs at most 22 octal digits.
    const auto [end, fault] = std::to_chars(digits, digits + sizeof digits, offset, static_cast<int>(radix));
    std::string text(digits, end);
    switch (radix) {
    case OffsetRadix::Hex:
        for (char& c : text)
            c = c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
        return "0x" + text;
    case OffsetRadix::Octal:
        // Zero stays "0", not "00".
        return offset == 0 ? text : "0" + text;
    case OffsetRadix::Decimal:
        break;
    }
    return text;
}

}  // namespace quarrow::core

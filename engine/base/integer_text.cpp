/*
 * Turns text typed by the user into numbers: signed 32-bit integers for the window's boxes and
 * 64-bit file offsets. parseIntegerText skips leading spaces and a sign, then reads hex digits as
 * the value's raw bits, or decimal digits as a magnitude that is checked against the signed range.
 * readIntegerText and readOffsetText wrap the parsers and throw the shared invalid-integer message
 * when a parser returns nothing.
 */
#include "base/integer_text.h"

#include "base/messages.h"

#include <charconv>

namespace quarrow {
namespace {

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::uint32_t> parseHexDigits(std::string_view digits)
{
    // More than eight hex digits cannot fit in 32 bits, so they are refused rather than wrapped.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int d = hexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return value;
}

// Magnitude of a decimal number, or nullopt past 2^31 (the largest magnitude
// any signed 32-bit value needs).
std::optional<std::uint64_t> parseDecimalDigits(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so the 64-bit value stays small and cannot overflow; 2^31
        // itself passes, because "-2147483648" needs it.
        if (value > (std::uint64_t{1} << 31))
            return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::int32_t> parseIntegerText(std::string_view text)
{
    std::size_t pos = text.find_first_not_of(' ');
    // Empty text, or text of spaces only, holds no number.
    if (pos == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(pos);

    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    std::size_t hexPrefix = 0;
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X'))
        hexPrefix = 1;
    else if (text.starts_with("0x") || text.starts_with("0X"))
        hexPrefix = 2;

    if (hexPrefix != 0) {
        const auto bits = parseHexDigits(text.substr(hexPrefix));
        if (!bits)
            return std::nullopt;
        // Two's complement negation on the 32 bits, as the value is taken bitwise.
        const std::uint32_t value = negative ? (0u - *bits) : *bits;
        // For example "-$1" gives 0xFFFFFFFF, which is -1, and "$80000000" gives INT32_MIN.
        return static_cast<std::int32_t>(value);
    }

    const auto magnitude = parseDecimalDigits(text);
    if (!magnitude)
        return std::nullopt;
    const std::int64_t value = negative ? -static_cast<std::int64_t>(*magnitude)
                                        : static_cast<std::int64_t>(*magnitude);
    // "2147483648" passes the digit check but fails here unless it carries a minus sign.
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t readIntegerText(std::string_view text)
{
    if (const auto value = parseIntegerText(text))
        return *value;
    throw Error(messages::invalidInteger(text));
}

namespace {

std::optional<std::uint64_t> parseOffsetText(std::string_view text)
{
    // Unlike parseIntegerText, this trims tabs and trailing blanks, and accepts no sign and no
    // bare "x" prefix.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    // from_chars reports a value past 64 bits as an error, and the end check refuses any
    // characters left after the digits.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::uint64_t readOffsetText(std::string_view text)
{
    if (const auto value = parseOffsetText(text))
        return *value;
    throw Error(messages::invalidInteger(text));
}

}  // namespace quarrow

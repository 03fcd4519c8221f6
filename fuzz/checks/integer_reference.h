#pragma once
// A deliberately plain reading of the number boxes' rule, written apart from
// the engine's parser so the two can be checked against each other.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarrow::fuzz {

inline bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

inline bool isHexDigit(char c)
{
    return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline std::optional<std::int32_t> referenceIntegerText(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string_view rest = text.substr(i);

    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (!rest.starts_with(prefix))
            continue;
        const std::string_view digits = rest.substr(prefix.size());
        if (digits.empty() || digits.size() > 8)
            return std::nullopt;
        for (char c : digits) {
            if (!isHexDigit(c))
                return std::nullopt;
        }
        const auto bits = static_cast<std::int64_t>(std::stoull(std::string(digits), nullptr, 16));
        const std::int64_t value = negative ? -bits : bits;
        // The hex digits are the value's 32 bits: keep the low 32 of the result.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF));
    }

    if (rest.empty())
        return std::nullopt;
    for (char c : rest) {
        if (!isDecimalDigit(c))
            return std::nullopt;
    }
    while (rest.size() > 1 && rest.front() == '0')
        rest.remove_prefix(1);
    if (rest.size() > 10)
        return std::nullopt;
    const std::int64_t magnitude = std::stoll(std::string(rest));
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace quarrow::fuzz

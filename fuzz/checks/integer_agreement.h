#pragma once
// Checks the number boxes' reading against the plain reference on one text.

#include "checks/integer_reference.h"
#include "base/integer_text.h"
#include "base/messages.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quarrow::fuzz {

inline std::string shownValue(const std::optional<std::int32_t>& value)
{
    return value ? std::to_string(*value) : std::string("rejects");
}

// Empty when the parser and the reference agree, else what differed.
inline std::string integerDisagreement(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto got = parseIntegerText(text);
    const auto expected = referenceIntegerText(text);
    if (got != expected)
        return "parser " + shownValue(got) + ", reference " + shownValue(expected);
    try {
        if (readIntegerText(text) != got)
            return "readIntegerText differs from parseIntegerText";
    } catch (const Error& e) {
        // what() is a C string: a text holding a NUL byte shows up to it.
        const std::string message = messages::invalidInteger(text);
        if (got)
            return "readIntegerText threw for an accepted text";
        if (std::string_view(e.what()) != std::string_view(message.c_str()))
            return std::string("wrong message: ") + e.what();
    }
    return {};
}

}  // namespace quarrow::fuzz

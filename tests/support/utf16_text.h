#pragma once
// ASCII text as UTF-16 bytes, for planting strings of the l and b
// encodings in test inputs.

#include <string>
#include <string_view>

namespace quarrow::testing {

inline std::string le(std::string_view ascii)
{
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

inline std::string be(std::string_view ascii)
{
    std::string out;
    for (char c : ascii) {
        out += '\0';
        out += c;
    }
    return out;
}

}  // namespace quarrow::testing

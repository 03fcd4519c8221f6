#pragma once
// The character encodings the strings mode can read, by the names and labels
// of the WHATWG Encoding Standard, plus UTF-32.

#include <cstdint>
#include <span>
#include <string_view>

namespace quarrow {

enum class CharsetKind : std::uint8_t { Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be, SingleByte, MultiByte };

struct Charset {
    std::string_view name;  // the label the records give: "windows-1251"
    CharsetKind kind;
    const char* converter;  // ICU's name for it (single and multi-byte ones)
    std::span<const std::string_view> labels;  // every label that names it, lower case
    // The bytes 0 to 0x7f are ASCII (so an ASCII run is the same in each).
    bool asciiCompatible;
};

// Bytes in one code unit: 2 for UTF-16, 4 for UTF-32, 1 for the others
// (a multi-byte code page's characters are made of single bytes).
inline unsigned codeUnitBytes(CharsetKind kind)
{
    switch (kind) {
    case CharsetKind::Utf16Le:
    case CharsetKind::Utf16Be:
        return 2;
    case CharsetKind::Utf32Le:
    case CharsetKind::Utf32Be:
        return 4;
    default:
        return 1;
    }
}

// Every charset, in the order --charset=help lists them.
std::span<const Charset> charsets();

// The charset a label names: ASCII white space around it is ignored and
// letters match in either case, as the Encoding Standard's "get an encoding".
const Charset* charsetForLabel(std::string_view label);

// The position of a charset in charsets(), which FoundString carries.
std::uint8_t charsetIndex(const Charset& charset);

}  // namespace quarrow

#pragma once
// ASCII character tests for the finders: no locale, and bytes of 0x80 and
// up (parts of UTF-8 characters) belong to none of the classes.

namespace quarrow::detail {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isAlpha(char c) { return isLower(c) || isUpper(c); }
constexpr bool isAlnum(char c) { return isAlpha(c) || isDigit(c); }
constexpr bool isWordChar(char c) { return isAlnum(c) || c == '_'; }
constexpr bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr bool isBase64Char(char c) { return isAlnum(c) || c == '+' || c == '/'; }
constexpr bool isBase64UrlChar(char c) { return isAlnum(c) || c == '-' || c == '_'; }
constexpr char lowered(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr int hexValue(char c)
{
    return isDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
}

// Letters of one case only (digits and other characters do not count).
template <typename Text>
constexpr bool singleCase(const Text& text)
{
    bool lower = false, upper = false;
    for (char c : text) {
        lower = lower || isLower(c);
        upper = upper || isUpper(c);
    }
    return !(lower && upper);
}

}  // namespace quarrow::detail

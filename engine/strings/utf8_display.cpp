#include "strings/utf8_display.h"

#include <cstdint>
#include <cstring>

namespace quarrow {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// value in hex, at least `digits` digits, written at `to`; returns the end.
// Built in place and appended once: a text in another script is a sequence
// every few bytes, and appending digit by digit cost more than the scan.
char* writeHex(char* to, std::uint32_t value, int digits)
{
    while (digits < 8 && (value >> (4 * digits)) != 0)
        ++digits;
    for (int d = digits - 1; d >= 0; --d)
        *to++ = kHexDigits[(value >> (4 * d)) & 15];
    return to;
}

// A sequence as GNU strings' -U escape writes it: four hex digits for two
// and three bytes, six for four, its bits gathered GNU's way (a four-byte
// sequence's payload lies 4 bits higher than the character's).
void appendEscape(std::string& out, const unsigned char* s, std::size_t length)
{
    char text[10] = {'\\', 'u'};
    char* end = nullptr;
    if (length == 2)
        end = writeHex(text + 2, ((s[0] & 0x1fu) << 6) | (s[1] & 0x3fu), 4);
    else if (length == 3)
        end = writeHex(text + 2, ((s[0] & 0x0fu) << 12) | ((s[1] & 0x3fu) << 6) | (s[2] & 0x3fu), 4);
    else
        end = writeHex(text + 2,
                       ((s[0] & 0x07u) << 22) | ((s[1] & 0x3fu) << 14) | ((s[2] & 0x3fu) << 6) | (s[3] & 0x3fu), 6);
    out.append(text, static_cast<std::size_t>(end - text));
}

// Where the next byte from 128 up lies, at or after `from`: most strings of
// programs are plain ASCII, and copying them whole is what keeps -U fast.
std::size_t nextHighByte(const unsigned char* s, std::size_t from, std::size_t size)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t i = from;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s + i, 8);
        if (word & kHighBits)
            break;
    }
    while (i < size && s[i] < 0x80)
        ++i;
    return i;
}

}  // namespace

bool shownAsFound(std::string_view text)
{
    return nextHighByte(reinterpret_cast<const unsigned char*>(text.data()), 0, text.size()) == text.size();
}

void appendUtf8Display(std::string& out, std::string_view text, Utf8Display display, bool colours)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t high = nextHighByte(s, i, text.size());
        out.append(text.data() + i, high - i);
        i = high;
        if (i == text.size())
            break;
        const unsigned char lead = s[i];
        const std::size_t length = lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        switch (display) {
        case Utf8Display::AsFound:
            out.append(text.substr(i, length));
            break;
        case Utf8Display::FirstByte:
            out += static_cast<char>(lead);
            break;
        case Utf8Display::Hex:
        {
            char shown[12] = {'<', '0', 'x'};
            char* end = shown + 3;
            for (std::size_t k = 0; k < length; ++k)
                end = writeHex(end, s[i + k], 2);
            *end++ = '>';
            out.append(shown, static_cast<std::size_t>(end - shown));
            break;
        }
        case Utf8Display::Escape:
        case Utf8Display::Highlight:
            if (display == Utf8Display::Highlight && colours)
                out += "\033[31;47m";
            appendEscape(out, s + i, length);
            if (display == Utf8Display::Highlight && colours)
                out += "\033[0m";
            break;
        }
        i += length;
    }
}

}  // namespace quarrow

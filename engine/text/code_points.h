#pragma once
// What the strings mode needs to know of every code point, from ICU's
// character properties, in one table built on first use: is it a text
// character (general category L, M, N, P, S or Zs, or tab; not controls,
// format characters, unassigned, private-use or surrogate code points), its
// script, and what the text model asks (letter, mark, case, space, symbol,
// punctuation).

#include "text/scripts.h"

#include <cstdint>
#include <vector>

namespace quarrow {

class CodePoints {
public:
    enum Flag : std::uint16_t {
        Letter = 1u << 8,
        Mark = 1u << 9,
        Upper = 1u << 10,  // Lu or Lt
        Lower = 1u << 11,
        Space = 1u << 12,  // Zs or tab
        Number = 1u << 13,  // Nd or Nl
        Symbol = 1u << 14,  // S* or No
        Punctuation = 1u << 15,
    };

    static const CodePoints& get();

    // The low byte is the script + 1, 0 for a code point that is no text
    // character; the high byte holds the flags.
    std::uint16_t info(char32_t c) const { return c < 0x110000 ? table_[c] : 0; }
    bool isText(char32_t c) const { return (info(c) & 0xff) != 0; }
    static ScriptCode scriptOf(std::uint16_t info) { return static_cast<ScriptCode>((info & 0xff) - 1); }

private:
    CodePoints();
    std::vector<std::uint16_t> table_;
};

}  // namespace quarrow

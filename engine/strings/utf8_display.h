#pragma once
// How GNU strings' -U shows the UTF-8 sequences of a run in text, shared by
// both command-line programs so their output cannot drift apart.

#include <string>
#include <string_view>

namespace quarrow {

// As found (also when -U is not given: the runs hold none), its first byte
// (locale), <0xc3a9> (hex), \u00e9 (escape), or escape in red (highlight,
// coloured only when asked, that is on a terminal).
enum class Utf8Display { AsFound, FirstByte, Hex, Escape, Highlight };

// Appends `text`, a run whose sequences are whole (each lead byte is
// followed by all of its continuation bytes), as `display` shows it.
void appendUtf8Display(std::string& out, std::string_view text, Utf8Display display, bool colours);

// Whether every display shows `text` as it is: it holds no byte from 128 up,
// as most runs of a program do, and can be written without a copy.
bool shownAsFound(std::string_view text);

}  // namespace quarrow

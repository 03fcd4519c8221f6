#pragma once
// The strings mode: every run of text on its own, with its offset and
// encoding, like the classic strings tools, instead of the rows of the scan.
//
// A run is a maximal sequence of accepted characters of one encoding; runs
// shorter than minLength are dropped. Single-byte runs are runs of accepted
// bytes. A UTF-16 character is one 16-bit unit whose high byte is 0 and whose
// low byte is accepted; UTF-16 runs may start at any byte offset, even or odd,
// as GNU strings -e l / -e b finds them.
//
// With several encodings the runs are reported in order of offset; runs that
// start at the same offset come single byte first, then little-endian, then
// big-endian. Runs of different encodings can overlap (the bytes "A\0A\0..."
// are a little-endian run and, from the second byte, a big-endian one), so to
// keep that order in bounded memory a run longer than kMergedPieceLength
// characters is then reported as strings of that length, each with its own
// offset.

#include "base/scan_options.h"
#include "base/symbols.h"
#include "strings/found_string.h"
#include "text/scripts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class ByteSource;

struct StringsOptions {
    int minLength = 4;  // values below 1 count as 1
    bool single = true, utf16le = false, utf16be = false;
    // false: letters, digits and the ticked symbols (the window's set);
    // true: what GNU strings prints, tab and the bytes 32 to 126.
    bool printable = false;
    SymbolSet symbols{};

    // GNU strings' other forms: -e S (single bytes, those of 128 and up
    // accepted too), -e L and -e B (32-bit units at any byte offset).
    bool eightBit = false, utf32le = false, utf32be = false;
    // -w: newline, vertical tab, form feed and carriage return are accepted.
    bool allWhitespace = false;
    // GNU's -U: the single-byte runs (single or eightBit) take a UTF-8
    // sequence as one character (Text) or as the end of a run (Breaks).
    enum class Utf8Sequences { Off, Text, Breaks };
    Utf8Sequences utf8 = Utf8Sequences::Off;

    // --charset: runs of text in these charsets too (their places in
    // charsets(), text/charsets.h). A character is a Unicode text character
    // (letters, marks, numbers, punctuation, symbols, spaces and tab) and
    // minLength counts characters. A run of ASCII only is reported by the
    // first ASCII-compatible charset listed, not by each.
    std::vector<std::uint8_t> charsets{};
    // --script: only charset runs whose main script is one of these.
    std::vector<ScriptCode> scripts{};
    // --keep-noise: charset runs are not judged (text/text_model.h).
    bool keepNoise = false;
    // When not empty, a run of single bytes (single or eightBit, without
    // utf8) that holds none of these bytes is not reported, unless it is
    // long enough to come in pieces. For callers that want nothing from
    // such runs: looking through a run costs less than handing it on.
    std::string runsHolding{};
};

enum class StringsEnd { EndOfInput, Cancelled };

// Reads the source to its end (or until cancelled) and reports every string
// to the sink. `tuning` chooses the read size and the inner loop
// (ScanPath::Reference is the plain per-byte loop the others must match).
StringsEnd scanStrings(ByteSource& source, const StringsOptions& options, StringSink& sink,
                       const ScanOptions& tuning = {});

// The strings of bytes already in memory.
StringsEnd scanStrings(std::string_view bytes, const StringsOptions& options, StringSink& sink,
                       const ScanOptions& tuning = {});

// The paths with a strings loop of their own that this processor runs, from
// the slowest (a path without one runs a slower path's): what the tests
// compare and the benchmarks time.
std::vector<ScanPath> stringsLoopPaths();

}  // namespace quarrow

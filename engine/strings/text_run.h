#pragma once
// A run of decoded text characters being gathered for one charset at one
// alignment: its UTF-8 text and code points, cut where the noise rule's
// writing systems change, and judged when it ends (text/noise_rule.h).

#include "strings/strings_tracks.h"
#include "text/noise_rule.h"

#include <string>
#include <vector>

namespace quarrow::detail {

struct TextRunSettings {
    std::uint64_t minLength = 4;
    std::uint8_t charset = 0;
    bool noiseRule = true;
    // False: a run of ASCII characters only is left to another charset.
    bool reportAscii = true;
    std::vector<ScriptCode> scripts;  // --script; empty keeps every script
    std::size_t pieceLength = kStringPieceLength;
    std::uint64_t unitBytes = 1;  // the bytes of an ASCII character (UTF-16: 2, UTF-32: 4)
    bool piecesStandAlone = false;
};

class TextRun {
public:
    TextRun(const TextRunSettings& settings, RunReceiver& receiver) : settings_(settings), receiver_(receiver) {}

    bool open() const { return open_; }
    std::uint64_t pieceStart() const { return pieceStart_; }

    // One text character whose bytes start at `offset`.
    void add(char32_t c, std::uint64_t offset);
    // ASCII text characters, one a byte, from `offset` on.
    void addAscii(const std::uint8_t* bytes, std::size_t count, std::uint64_t offset);
    // The run ends: reported when long enough and kept by the rule.
    void close();

private:
    void start(std::uint64_t offset);
    bool admits(char32_t c);
    std::size_t pieceSize() const;
    void pieceFull();
    bool keeps(TextVerdict& verdict) const;
    void report(const TextVerdict& verdict, bool continues);

    const TextRunSettings& settings_;
    RunReceiver& receiver_;
    bool open_ = false;
    bool nonAscii_ = false;  // characters_ is kept from the first non-ASCII character on
    std::uint16_t lastLetter_ = 0;  // the info of the letter before, 0 after anything else
    bool lastNonAscii_ = false;     // that letter is beyond ASCII
    std::uint64_t pieceStart_ = 0;
    std::uint64_t length_ = 0;  // characters of the whole run
    std::u32string characters_;  // of the piece being gathered (see nonAscii_)
    std::string text_;           // the piece as UTF-8
    std::vector<std::uint64_t> offsets_;  // of each of characters_
    ScriptMix mix_;
    // A run longer than a piece is judged on its first piece.
    bool judged_ = false;
    TextVerdict firstVerdict_;
};

}  // namespace quarrow::detail

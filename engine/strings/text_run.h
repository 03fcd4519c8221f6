#pragma once
// A run of decoded text characters being gathered for one charset at one
// alignment: its UTF-8 text and code points, judged when it ends; the
// noise rule keeps the stretches of it that read as writing
// (text/text_model.h).

#include "strings/strings_tracks.h"
#include "text/text_model.h"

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
    CharacterBytes bytes = CharacterBytes::OneByte;
    bool piecesStandAlone = false;
    // False: the rule scores every stretch (writtenSpansScored), as the
    // plain loops do, so that they check the bound's shortcut too.
    bool boundedRule = true;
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
    std::size_t pieceSize() const;
    void pieceFull();
    // The stretches of the piece gathered that are kept, with their scripts.
    std::vector<TextSpan> kept() const;
    void report(const TextSpan& span, bool continues);

    const TextRunSettings& settings_;
    RunReceiver& receiver_;
    bool open_ = false;
    bool nonAscii_ = false;  // characters_ is kept from the first non-ASCII character on
    std::uint64_t pieceStart_ = 0;
    std::uint64_t length_ = 0;  // characters of the whole run
    std::u32string characters_;  // of the piece being gathered (see nonAscii_)
    std::string text_;           // the piece as UTF-8
    std::vector<std::uint64_t> offsets_;  // of each of characters_
    // A run longer than a piece is judged on its first piece: what comes
    // after is kept when its last kept stretch reaches the piece's end.
    bool judged_ = false;
    bool carried_ = false;
    ScriptCode carriedScript_ = kScriptCommon;
};

}  // namespace quarrow::detail

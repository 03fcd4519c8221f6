/*
 * Gathers one run of decoded text characters for a charset. add() and addAscii() append each
 * character to text_ as UTF-8, and keep code points and their file offsets only once a non-ASCII
 * character appears. When a piece reaches settings_.pieceLength, pieceFull() judges the first
 * piece with kept() and reports its kept stretches through report(). Later pieces follow only when
 * that first piece's last kept stretch reached its end. close() reports what remains, judging it
 * then if no piece was judged.
 */
#include "strings/text_run.h"

#include "text/code_points.h"

#include <algorithm>

namespace quarrow::detail {
namespace {

// Writes c as 1 to 4 UTF-8 bytes chosen by its range; for example U+00E9 gives
// 0xC0|(0xE9>>6)=0xC3, then 0x80|(0xE9&0x3F)=0xA9.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

}  // namespace

void TextRun::start(std::uint64_t offset)
{
    open_ = true;
    nonAscii_ = false;
    judged_ = false;
    carried_ = false;
    pieceStart_ = offset;
    length_ = 0;
    characters_.clear();
    offsets_.clear();
    text_.clear();
}

void TextRun::add(char32_t c, std::uint64_t offset)
{
    if (!open_)
        start(offset);
    // pieceFull() clears the piece but leaves the run open, so each new piece starts at the offset
    // of its first character.
    if (pieceSize() == 0)
        pieceStart_ = offset;
    if (!nonAscii_ && c >= 0x80) {
        // From here on the code points and their offsets are kept for the rule.
        nonAscii_ = true;
        // The text so far is ASCII, so each byte of text_ is one code point, and its offset steps
        // from pieceStart_ by unitBytes; with UTF-16 the third character lies at pieceStart_ + 4.
        characters_.assign(text_.begin(), text_.end());
        offsets_.clear();
        for (std::size_t i = 0; i < text_.size(); ++i)
            offsets_.push_back(pieceStart_ + i * settings_.unitBytes);
    }
    if (nonAscii_) {
        characters_.push_back(c);
        offsets_.push_back(offset);
    }
    appendUtf8(text_, c);
    ++length_;
    if (pieceSize() >= settings_.pieceLength) [[unlikely]]
        pieceFull();
}

void TextRun::addAscii(const std::uint8_t* bytes, std::size_t count, std::uint64_t offset)
{
    if (count == 0)
        return;
    // Taking the bytes one at a time lets add() call pieceFull() at the exact character where the
    // piece fills.
    if (pieceSize() + count >= settings_.pieceLength) {
        // A piece ends inside: the characters the careful way.
        for (std::size_t i = 0; i < count; ++i)
            add(bytes[i], offset + i);
        return;
    }
    if (!open_)
        start(offset);
    if (pieceSize() == 0)
        pieceStart_ = offset;
    text_.append(reinterpret_cast<const char*>(bytes), count);
    if (nonAscii_) {
        characters_.append(bytes, bytes + count);
        for (std::size_t i = 0; i < count; ++i)
            offsets_.push_back(offset + i);
    }
    length_ += count;
}

std::vector<TextSpan> TextRun::kept() const
{
    std::vector<TextSpan> spans;
    if (!nonAscii_) {
        // ASCII only: no noise to judge, Latin when it holds a letter.
        if (!settings_.reportAscii)
            return spans;
        TextSpan whole{0, text_.size(), kScriptCommon};
        for (char c : text_) {
            // OR with 0x20 folds A-Z onto a-z, so one range test finds a letter of either case.
            if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
                whole.script = kScriptLatin;
                break;
            }
        }
        spans.push_back(whole);
    } else if (!settings_.noiseRule) {
        spans.push_back({0, characters_.size(), mainScript(characters_)});
    } else {
        // Both rules return the stretches of characters_ that read as writing; boundedRule picks
        // writtenSpans over the version that scores every stretch.
        spans = (settings_.boundedRule ? writtenSpans : writtenSpansScored)(
            characters_, settings_.bytes, static_cast<std::size_t>(settings_.minLength), settings_.reportAscii);
    }
    if (!settings_.scripts.empty()) {
        std::erase_if(spans, [&](const TextSpan& span) {
            return std::find(settings_.scripts.begin(), settings_.scripts.end(), span.script) ==
                   settings_.scripts.end();
        });
    }
    return spans;
}

void TextRun::report(const TextSpan& span, bool continues)
{
    FoundString piece{pieceStart_, StringEncoding::Charset, text_, continues};
    std::string part;
    // A stretch shorter than the piece is re-encoded from its code points and given the offset of
    // its first character; a whole piece, or an ASCII one, goes out as text_ from pieceStart_.
    if (nonAscii_ && (span.begin > 0 || span.end < characters_.size())) {
        for (std::size_t i = span.begin; i < span.end; ++i)
            appendUtf8(part, characters_[i]);
        piece.offset = offsets_[span.begin];
        piece.text = part;
    }
    piece.charset = settings_.charset;
    piece.script = span.script;
    receiver_.receive(piece);
}

void TextRun::pieceFull()
{
    // Until the run reaches minLength nothing is reported or cleared, so the piece keeps growing
    // and close() may still drop it.
    if (length_ < settings_.minLength)
        return;
    if (!judged_) {
        const std::vector<TextSpan> spans = kept();
        judged_ = true;
        // carried_ records whether writing runs on past this piece; only then are later pieces
        // reported, under the same script.
        carried_ = !spans.empty() && spans.back().end >= pieceSize();
        carriedScript_ = carried_ ? spans.back().script : kScriptCommon;
        // Only the last stretch can be marked as continuing, and only when it is carried into the
        // next piece.
        for (std::size_t k = 0; k < spans.size(); ++k)
            report(spans[k], k + 1 == spans.size() && carried_ && !settings_.piecesStandAlone);
    } else if (carried_) {
        report({0, pieceSize(), carriedScript_}, !settings_.piecesStandAlone);
    }
    characters_.clear();
    offsets_.clear();
    text_.clear();
}

std::size_t TextRun::pieceSize() const
{
    // Counts code points once characters_ is kept, else UTF-8 bytes, which are then one per ASCII
    // character.
    return nonAscii_ ? characters_.size() : text_.size();
}

void TextRun::close()
{
    if (!open_)
        return;
    open_ = false;
    if (length_ < settings_.minLength)
        return;
    if (judged_) {
        // The last piece; with pieces of one string, an empty one ends it.
        if (carried_ && !(text_.empty() && settings_.piecesStandAlone))
            report({0, pieceSize(), carriedScript_}, false);
        return;
    }
    // A run that never filled a piece is judged here, once, as a whole.
    for (const TextSpan& span : kept())
        report(span, false);
}

}  // namespace quarrow::detail

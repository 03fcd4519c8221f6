#include "strings/text_run.h"

#include "text/code_points.h"

#include <algorithm>

namespace quarrow::detail {
namespace {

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
    lastLetter_ = 0;
    lastNonAscii_ = false;
    judged_ = false;
    pieceStart_ = offset;
    length_ = 0;
    characters_.clear();
    offsets_.clear();
    text_.clear();
    mix_.clear();
}

// With the rule on, a letter ends the run before it when it starts another
// writing system, or when it sticks to a letter of another script or, as an
// upper-case letter, to a lower-case one, where one of the two is beyond
// ASCII: text lies in words, and random bytes mostly do not, so what follows
// may still be a run of its own. Runs of ASCII are never cut.
bool TextRun::admits(char32_t c)
{
    const std::uint16_t info = CodePoints::get().info(c);
    const ScriptCode script = CodePoints::scriptOf(info);
    if (!(info & CodePoints::Letter)) {
        // A mark of another script than the letters' is no part of them.
        if ((info & CodePoints::Mark) && settings_.noiseRule && c >= 0x80 && !mix_.admits(script))
            return false;
        if (!(info & CodePoints::Mark))
            lastLetter_ = 0;
        return true;
    }
    if (settings_.noiseRule && (c >= 0x80 || lastNonAscii_)) {
        const bool stuck = lastLetter_ != 0 && (!sameWritingSystem(CodePoints::scriptOf(lastLetter_), script) ||
                                                 ((info & CodePoints::Upper) && (lastLetter_ & CodePoints::Lower)));
        if (stuck || !mix_.admits(script)) {
            lastLetter_ = 0;
            return false;
        }
    }
    lastLetter_ = info;
    lastNonAscii_ = c >= 0x80;
    mix_.add(script);
    return true;
}

void TextRun::add(char32_t c, std::uint64_t offset)
{
    if (open_ && !admits(c))
        close();
    if (!open_) {
        start(offset);
        admits(c);
    }
    if (pieceSize() == 0)
        pieceStart_ = offset;
    if (!nonAscii_ && c >= 0x80) {
        // From here on the code points and their offsets are kept for the rule.
        nonAscii_ = true;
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
    if (pieceSize() + count >= settings_.pieceLength || (open_ && lastNonAscii_)) {
        // Near a piece's end, or after a letter beyond ASCII: the first
        // (or every) character the careful way.
        const std::size_t careful = pieceSize() + count >= settings_.pieceLength ? count : 1;
        for (std::size_t i = 0; i < careful; ++i)
            add(bytes[i], offset + i);
        bytes += careful;
        offset += careful;
        count -= careful;
        if (count == 0)
            return;
        if (pieceSize() + count >= settings_.pieceLength)
            return addAscii(bytes, count, offset);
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
    const std::uint16_t info = CodePoints::get().info(bytes[count - 1]);
    lastLetter_ = (info & CodePoints::Letter) ? info : 0;
    lastNonAscii_ = false;
}

bool TextRun::keeps(TextVerdict& verdict) const
{
    if (!nonAscii_ && !settings_.reportAscii && !judged_)
        return false;
    if (judged_) {
        verdict = firstVerdict_;
    } else if (!nonAscii_) {
        // ASCII only: no noise to judge, Latin when it holds a letter.
        verdict = {};
        for (char c : text_) {
            if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
                verdict.script = kScriptLatin;
                break;
            }
        }
    } else {
        verdict = judgeText(characters_, settings_.noiseRule, static_cast<std::size_t>(settings_.minLength));
    }
    if (!verdict.keep)
        return false;
    return settings_.scripts.empty() ||
           std::find(settings_.scripts.begin(), settings_.scripts.end(), verdict.script) != settings_.scripts.end();
}

void TextRun::report(const TextVerdict& verdict, bool continues)
{
    if (nonAscii_ && !judged_ && (verdict.begin > 0 || verdict.end < characters_.size())) {
        // The rule kept the run without its edges.
        std::string core;
        const std::size_t end = std::min(verdict.end, characters_.size());
        for (std::size_t i = verdict.begin; i < end; ++i)
            appendUtf8(core, characters_[i]);
        FoundString piece{offsets_[verdict.begin], StringEncoding::Charset, core, continues};
        piece.charset = settings_.charset;
        piece.script = verdict.script;
        receiver_.receive(piece);
        return;
    }
    FoundString piece{pieceStart_, StringEncoding::Charset, text_, continues};
    piece.charset = settings_.charset;
    piece.script = verdict.script;
    receiver_.receive(piece);
}

void TextRun::pieceFull()
{
    if (length_ < settings_.minLength)
        return;
    if (!judged_) {
        TextVerdict verdict;
        firstVerdict_ = verdict;
        firstVerdict_.keep = keeps(verdict);
        firstVerdict_.script = verdict.script;
        judged_ = true;
    }
    if (firstVerdict_.keep)
        report(firstVerdict_, !settings_.piecesStandAlone);
    characters_.clear();
    offsets_.clear();
    text_.clear();
}

std::size_t TextRun::pieceSize() const
{
    return nonAscii_ ? characters_.size() : text_.size();
}

void TextRun::close()
{
    if (!open_)
        return;
    open_ = false;
    if (length_ < settings_.minLength)
        return;
    if (!nonAscii_ && !judged_)
        characters_.clear();
    TextVerdict verdict;
    if (judged_) {
        // The last piece; with pieces of one string, an empty one ends it.
        if (firstVerdict_.keep && !(text_.empty() && settings_.piecesStandAlone))
            report(firstVerdict_, false);
        return;
    }
    if (keeps(verdict))
        report(verdict, false);
}

}  // namespace quarrow::detail

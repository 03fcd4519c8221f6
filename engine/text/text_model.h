#pragma once
// The noise rule: which stretches of a run of decoded characters read as
// writing rather than as random bytes. Random and compressed bytes read in
// almost any charset give "characters" (about 96% of random byte pairs are
// valid UTF-16), so a stretch that holds anything beyond ASCII is kept only
// when a small model of writing explains it far better than random bytes
// do: the log-likelihood ratio of the two, summed over its characters, must
// reach kMinimumEvidence nats.
//
// Writing, in one writing system (one script, or Han with kana, Hangul or
// Bopomofo): a chain over classes of characters (letters of the system,
// ASCII letters, digits, spaces, punctuation, other symbols) with its own
// chance of each class after each, times the chance of the character in its
// class: letter pairs counted over dictionaries for alphabets
// (letter_pairs.h), letter frequencies for Han and Hangul
// (letter_frequencies.h), case (upper case inside a lower-case word is
// rare), and a letter of another writing system almost never.
// Random bytes: each byte one of 256, so a character of k bytes has the
// chance 256^-k (a UTF-16 unit two bytes, a UTF-8 sequence its length).
//
// The stretch kept is the one whose sum is highest (random bytes stick to
// the ends of real text, and the sum drops over them); what is left around
// it is judged again, so a run may give several stretches. Stretches of
// ASCII only are never noise: they are kept as -e s keeps them. By the
// likelihood-ratio bound, a stretch of random bytes passes with a chance
// below e^-kMinimumEvidence.

#include "text/scripts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quarrow {

// How many bytes random data spends on a character, by charset kind.
enum class CharacterBytes : std::uint8_t {
    Utf8,        // its UTF-8 length
    Utf16,       // two, four for a surrogate pair
    Utf32,       // four
    OneByte,     // one
    DoubleByte,  // one for ASCII, two for others
};

struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    ScriptCode script = kScriptCommon;  // the main script of its letters
};

inline constexpr double kMinimumEvidence = 16.0;

// A bound on the noise rule's ratios, for passing over runs quickly: the
// most each character can add to a stretch under any writing system, in
// 1/kScale nats rounded up (whole numbers add up fast and exactly). Where
// no stretch's bounds add up to kThreshold, writtenSpans keeps no stretch
// with characters beyond ASCII.
class WritingBound {
public:
    static const WritingBound& of(CharacterBytes bytes);

    std::int32_t at(char32_t c) const { return c < 0x10000 ? basic_[c] : beyondBasic(c); }
    // False when no stretch of `characters` can read as writing.
    bool mayHoldWriting(std::u32string_view characters) const;

    static constexpr double kScale = 1024;
    static constexpr std::int32_t kThreshold = static_cast<std::int32_t>(kMinimumEvidence * kScale);
    static std::int32_t scaled(double ratio);

    // Writing is in one system, and under it a letter or digit of a script
    // outside it scores kForeign, whatever else it could: scripts are
    // gathered in kFamilies families, each the scripts of whole systems
    // (Han with kana, Hangul and Bopomofo; the others by their code), and a
    // character counts in the family of its script, or in all (kEveryFamily)
    // when no system calls it foreign.
    static constexpr std::size_t kFamilies = 16;
    static constexpr std::uint8_t kEveryFamily = 0xff;
    std::uint8_t familyOf(char32_t c) const { return c < 0x10000 ? family_[c] : familyBeyondBasic(c); }

private:
    std::int32_t beyondBasic(char32_t c) const;
    std::uint8_t familyBeyondBasic(char32_t c) const;

    CharacterBytes bytes_ = CharacterBytes::OneByte;
    std::vector<std::int16_t> basic_;  // of the Basic Multilingual Plane (no text character: 0)
    std::vector<std::uint8_t> family_;  // of the Basic Multilingual Plane
};

// The bound's sums kept for each family of systems at once: tighter than
// one sum where random characters of many scripts add up, as they do in
// UTF-16 read from machine code.
class FamilySums {
public:
    explicit FamilySums(const WritingBound& bound) : bound_(bound) {}

    // Adds the next character of a stretch; true when a stretch ending with
    // it may read as writing in some system.
    bool add(char32_t c)
    {
        const std::uint8_t family = bound_.familyOf(c);
        const std::int32_t ratio = bound_.at(c);
        const bool everyFamily = family == WritingBound::kEveryFamily;
        if (!everyFamily && std::find(families_.begin(), families_.begin() + seen_, family) == families_.begin() + seen_) {
            // A family's sum is that of the families not seen until its first letter.
            families_[seen_] = family;
            sums_[seen_++] = unseen_;
        }
        bool reached = false;
        for (std::size_t k = 0; k < seen_; ++k) {
            sums_[k] = std::max(sums_[k], 0) + (everyFamily || family == families_[k] ? ratio : kForeignScaled);
            reached |= sums_[k] >= WritingBound::kThreshold;
        }
        unseen_ = std::max(unseen_, 0) + (everyFamily ? ratio : kForeignScaled);
        return reached || unseen_ >= WritingBound::kThreshold;
    }

    static const std::int32_t kForeignScaled;

private:
    const WritingBound& bound_;
    // The sums of the families seen in the stretch, in the order seen; the
    // others share one.
    std::array<std::uint8_t, WritingBound::kFamilies> families_{};
    std::array<std::int32_t, WritingBound::kFamilies> sums_{};
    std::size_t seen_ = 0;
    std::int32_t unseen_ = 0;
};

// ASCII text read in UTF-16 one byte off gives characters whose two bytes
// are both bytes of ASCII strings (printable, a tab or line end, or the zero
// that ends a string): Han mostly, punctuation and symbols, and words of them in
// programs. Writing in Han and kana has such characters too, but rarely
// kShiftedAsciiCharacters of them and no other character beyond ASCII
// (hiragana U+3041-U+307E are all such); the alphabets of U+2C00-U+2CFF
// and U+2D30-U+2DFF (Glagolitic, Coptic, Tifinagh) would be all such, and
// are left out (ASCII dashes read as U+2D2D and its neighbours stay in). A
// UTF-16 run, or a stretch the rule would keep, made only of ASCII and so
// many such characters is not writing.
inline constexpr std::size_t kShiftedAsciiCharacters = 8;

inline bool shiftedAsciiUnit(char32_t c)
{
    const char32_t high = c >> 8, low = c & 0xff;
    return c < 0x10000 && high >= 0x20 && high < 0x7f && high != 0x2c && (high != 0x2d || low < 0x30) &&
           ((low >= 0x20 && low < 0x7f) || low == '\t' || low == '\n' || low == '\r' || low == 0);
}

// True when UTF-16 characters are ASCII and shifted ASCII units, of these
// kShiftedAsciiCharacters or more.
bool readsAsShiftedAscii(std::u32string_view characters);

// The stretches of `characters` (all text characters, see code_points.h)
// that read as writing, in order; stretches of ASCII only are among them
// when `ascii` is set. Each holds at least minLength characters.
std::vector<TextSpan> writtenSpans(std::u32string_view characters, CharacterBytes bytes, std::size_t minLength,
                                   bool ascii);

// writtenSpans scoring every stretch, without the bound's shortcut: the
// plain form the tests hold the other to.
std::vector<TextSpan> writtenSpansScored(std::u32string_view characters, CharacterBytes bytes, std::size_t minLength,
                                         bool ascii);

// ln of the chance of a character in writing, by itself: Han and Hangul by
// their frequencies, other letters, digits, spaces and punctuation alike,
// symbols and letters of rare scripts low, and no text character lowest.
// The multi-byte charsets' decoder asks it where a byte may belong to the
// character before rather than start one.
double characterLogP(char32_t c);

// The script of most letters, a script other than Latin first; Common when
// there are none.
ScriptCode mainScript(std::u32string_view characters);

}  // namespace quarrow

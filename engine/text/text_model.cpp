#include "text/text_model.h"

#include "text/code_points.h"
#include "text/letter_frequencies.h"
#include "text/letter_pairs.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quarrow {
namespace {

constexpr double kByteNats = 5.545177444479562;  // ln 256: one random byte
constexpr double kForeign = -8.0;  // the ratio for a letter of another writing system, whatever its bytes

// The classes of characters under one writing system.
enum Class : int { Own, AsciiLetter, Digit, Space, Punctuation, Other, kClasses, Foreign = kClasses };

// A writing system: one script, or Han with its partners.
struct System {
    std::array<ScriptCode, 3> scripts{};
    int count = 0;
    bool spaced = true;  // words between spaces; Chinese and Japanese letters run on
    bool latin = false;  // ASCII letters are its own

    bool has(ScriptCode script) const
    {
        return std::find(scripts.begin(), scripts.begin() + count, script) != scripts.begin() + count;
    }
    bool operator==(const System& other) const
    {
        return count == other.count && scripts[0] == other.scripts[0] && scripts[1] == other.scripts[1] &&
               scripts[2] == other.scripts[2];
    }
};

System systemOf(ScriptCode script)
{
    switch (script) {
    case kScriptHan:
    case kScriptBopomofo:
        return {{kScriptHan, kScriptBopomofo}, 2, false, false};
    case kScriptHiragana:
    case kScriptKatakana:
        return {{kScriptHan, kScriptHiragana, kScriptKatakana}, 3, false, false};
    case kScriptHangul:
        return {{kScriptHangul, kScriptHan}, 2, true, false};
    case kScriptLatin:
        return {{kScriptLatin}, 1, true, true};
    default:
        return {{script}, 1, true, false};
    }
}

// ln P(next class | previous class): [unspaced][previous][next].
const std::array<std::array<std::array<double, kClasses>, kClasses>, 2>& transitions()
{
    static const auto table = [] {
        constexpr double p[2][kClasses][kClasses] = {
            {
                // Own   ASCII  digit  space  punct  other
                {0.80, 0.004, 0.01, 0.13, 0.05, 0.006},
                {0.004, 0.80, 0.02, 0.12, 0.05, 0.006},
                {0.02, 0.03, 0.55, 0.18, 0.18, 0.04},
                {0.55, 0.15, 0.07, 0.07, 0.12, 0.04},
                {0.25, 0.15, 0.10, 0.35, 0.10, 0.05},
                {0.25, 0.15, 0.10, 0.25, 0.15, 0.10},
            },
            {
                {0.86, 0.02, 0.02, 0.02, 0.07, 0.01},
                {0.05, 0.75, 0.03, 0.10, 0.06, 0.01},
                {0.10, 0.05, 0.55, 0.10, 0.17, 0.03},
                {0.35, 0.25, 0.10, 0.10, 0.15, 0.05},
                {0.45, 0.15, 0.10, 0.12, 0.13, 0.05},
                {0.30, 0.20, 0.10, 0.15, 0.15, 0.10},
            },
        };
        std::array<std::array<std::array<double, kClasses>, kClasses>, 2> ln{};
        for (int s = 0; s < 2; ++s)
            for (int a = 0; a < kClasses; ++a)
                for (int b = 0; b < kClasses; ++b)
                    ln[s][a][b] = std::log(p[s][a][b]);
        return ln;
    }();
    return table;
}

// ASCII punctuation that writing uses often.
bool commonAsciiPunctuation(char32_t c)
{
    return std::u32string_view(U".,:;!?'\"()-/%[]<>=_").find(c) != std::u32string_view::npos;
}

// Punctuation beyond ASCII that writing uses: dashes, quotes and ellipsis,
// guillemets, CJK and full-width punctuation, and the scripts' own.
bool textPunctuation(char32_t c)
{
    return (c >= 0x2010 && c <= 0x2027) || c == 0x2030 || c == 0x2039 || c == 0x203a || c == 0x00ab ||
           c == 0x00bb || c == 0x00b7 || c == 0x00bf || c == 0x00a1 || (c >= 0x3001 && c <= 0x3003) ||
           (c >= 0x3008 && c <= 0x3011) || (c >= 0x3014 && c <= 0x301f) || c == 0x30fb ||
           (c >= 0xff01 && c <= 0xff0f) || (c >= 0xff1a && c <= 0xff1f) || c == 0x060c || c == 0x061b ||
           c == 0x061f || (c >= 0x066a && c <= 0x066d) || c == 0x05be || c == 0x05c3 || c == 0x05f3 ||
           c == 0x05f4 || c == 0x0964 || c == 0x0965 || c == 0x0e5a || c == 0x0e5b || c == 0x037e ||
           c == 0x0387 || (c >= 0x055a && c <= 0x055f) || c == 0x0589 || c == 0x10fb;
}

// How many letters a script has: text in a script without a table is
// scored as its letters drawn evenly.
int lettersOf(ScriptCode script)
{
    static const std::array<int, 256> counts = [] {
        std::array<int, 256> n{};
        const CodePoints& points = CodePoints::get();
        for (char32_t c = 0; c < 0x110000; ++c) {
            const std::uint16_t info = points.info(c);
            if (info & CodePoints::Letter)
                ++n[static_cast<std::uint8_t>(CodePoints::scriptOf(info))];
        }
        return n;
    }();
    return script >= 0 && script < 256 ? counts[static_cast<std::size_t>(script)] : 0;
}

// ln of the chance that writing is in a system, before reading it: scripts
// of many writers and their own charsets or tables first; the others cost
// evidence, so that their thousands of letters do not turn random UTF-16
// into text.
double systemPrior(const System& system)
{
    const ScriptCode s = system.scripts[0];
    if (system.count > 1 || s == kScriptLatin || s == kScriptHangul || LetterPairs::of(s) != nullptr)
        return 0;
    switch (s) {
    case 3:   // Armenian
    case 4:   // Bengali
    case 12:  // Georgian
    case 15:  // Gujarati
    case 16:  // Gurmukhi
    case 21:  // Kannada
    case 23:  // Khmer
    case 24:  // Lao
    case 26:  // Malayalam
    case 28:  // Myanmar
    case 33:  // Sinhala
    case 35:  // Tamil
    case 36:  // Telugu
    case 39:  // Tibetan
        return 0;
    default:
        return -8.0;
    }
}

double randomNats(char32_t c, CharacterBytes bytes)
{
    switch (bytes) {
    case CharacterBytes::Utf8:
        return kByteNats * (c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4);
    case CharacterBytes::Utf16:
        return kByteNats * (c < 0x10000 ? 2 : 4);
    case CharacterBytes::Utf32:
        return kByteNats * 4;
    case CharacterBytes::OneByte:
        return kByteNats;
    case CharacterBytes::DoubleByte:
        // ASCII and Shift_JIS's half-width katakana take one byte.
        return kByteNats * (c < 0x80 || (c >= 0xff61 && c <= 0xff9f) ? 1 : 2);
    }
    return kByteNats;
}

// The log-likelihood ratio of each character of a stretch, writing in one
// system against random bytes.
class Scorer {
public:
    Scorer(const System& system, CharacterBytes bytes)
        : system_(system), bytes_(bytes), ln_(transitions()[system.spaced ? 0 : 1])
    {
    }

    // The ratio of the next character after those given before.
    double next(char32_t c) { return ratio(c); }

    // The ratio the character last given would have as the first of a
    // stretch.
    double first(char32_t c)
    {
        const State then = state_;
        state_ = State{};
        const double first = ratio(c);
        state_ = then;
        return first;
    }

private:
    double ratio(char32_t c)
    {
        const std::uint16_t info = points_.info(c);
        const ScriptCode script = CodePoints::scriptOf(info);
        double emission = 0;
        const Class cls = classify(c, info, script, emission);
        if (cls == Foreign) {
            state_.previous = Other;
            state_.previousLetter = LetterPairs::kEdge;
            state_.caseState = 0;
            return kForeign;
        }
        const double ratio = ln_[state_.previous][cls] + emission + randomNats(c, bytes_);
        state_.previous = cls;
        return ratio;
    }

    Class classify(char32_t c, std::uint16_t info, ScriptCode script, double& emission)
    {
        if (c < 0x80) {
            if (info & CodePoints::Letter) {
                // Words in Latin letters, in any writing system.
                const Class cls = system_.latin ? Own : AsciiLetter;
                emission = latinLetter(c, info, cls);
                return cls;
            }
            state_.previousLetter = LetterPairs::kEdge;
            if (c >= '0' && c <= '9') {
                emission = std::log(0.1);
                return Digit;
            }
            if (c == ' ' || c == '\t') {
                emission = c == ' ' ? 0 : -2.5;
                return Space;
            }
            if (commonAsciiPunctuation(c)) {
                emission = -2.94;
                return Punctuation;
            }
            emission = -2.6;
            return Other;
        }
        if (info & (CodePoints::Letter | CodePoints::Mark)) {
            if (script == kScriptCommon || script == kScriptInherited) {
                emission = sharedLetter(c);
                return Own;
            }
            if (!system_.has(script))
                return Foreign;
            emission = script == kScriptLatin ? latinLetter(c, info, Own) : ownLetter(c, info, script);
            return Own;
        }
        state_.previousLetter = LetterPairs::kEdge;
        if (info & CodePoints::Space) {
            emission = c == 0x3000 ? -2.0 : -3.0;
            return Space;
        }
        if (info & CodePoints::Punctuation) {
            emission = textPunctuation(c) ? (c == 0x2030 ? -6.0 : -3.5) : -9.0;
            return textPunctuation(c) ? Punctuation : Other;
        }
        if (info & CodePoints::Symbol) {
            emission = c < 0x100 || c == 0x20ac || c == 0x2116 || c == 0x2122 ? -6.0 : -9.0;
            return Other;
        }
        if (info & CodePoints::Number) {
            // The digits of the system's own scripts; shared ones (Roman
            // numerals, full-width digits) are rarer.
            if (script != kScriptCommon && script != kScriptInherited && !system_.has(script))
                return Foreign;
            emission = system_.has(script) ? -3.5 : -8.0;
            return Digit;
        }
        emission = -9.0;
        return Other;
    }

    // ln P(case of this letter | the letters before): upper case inside a
    // lower-case word is rare, random bytes give it half the time.
    double caseFactor(std::uint16_t info)
    {
        const int before = state_.previous == Own || state_.previous == AsciiLetter ? state_.caseState : 0;
        double factor = 0;
        if (info & CodePoints::Upper) {
            factor = before == 0 ? std::log(0.25) : before == 1 ? std::log(0.01) : std::log(0.5);
            state_.caseState = 2;
        } else if (info & CodePoints::Lower) {
            factor = before == 0 ? std::log(0.75) : before == 1 ? std::log(0.99) : std::log(0.5);
            state_.caseState = 1;
        } else {
            state_.caseState = 0;
        }
        return factor;
    }

    // Latin letters by the pairs of eight European languages' words; letters
    // beyond those (phonetic, small capitals, ...) are rare in writing.
    double latinLetter(char32_t c, std::uint16_t info, Class cls)
    {
        static const LetterPairs* const pairs = LetterPairs::of(kScriptLatin);
        const int index = pairs->indexOf(c);
        double ln = 0;
        if (index >= 0) {
            ln = pairs->logP(state_.previous == cls ? state_.previousLetter : LetterPairs::kEdge, index);
        } else if ((c >= 0xc0 && c <= 0x24f) || (c >= 0x1e00 && c <= 0x1eff)) {
            ln = -9.0;  // the accented letters of other languages
        } else {
            ln = -14.0;
        }
        state_.previousLetter = index;
        return ln + caseFactor(info);
    }

    // Marks and letters of the Common and Inherited scripts: combining
    // accents after a letter, the kana length mark and voicing marks.
    double sharedLetter(char32_t c) const
    {
        const bool afterLetter = state_.previous == Own || state_.previous == AsciiLetter;
        if (afterLetter && ((c >= 0x300 && c <= 0x36f) || (c >= 0x64b && c <= 0x65f) || c == 0x670))
            return -6.0;
        if (system_.count == 3 && (c == 0x30fc || c == 0xff70 || c == 0xff9e || c == 0xff9f || c == 0x3005))
            return -5.0;
        if (system_.latin && (c == 0xaa || c == 0xba))
            return -8.0;
        return -14.0;
    }

    double ownLetter(char32_t c, std::uint16_t info, ScriptCode script)
    {
        const bool japanese = system_.count == 3;
        const bool korean = system_.scripts[0] == kScriptHangul;
        double ln = 0;
        if (script == kScriptHan) {
            const std::int8_t f = letterFrequency(c);
            ln = (f != 0 ? f / 8.0 : -14.0) + (japanese ? std::log(0.45) : korean ? std::log(0.03) : 0);
        } else if (script == kScriptHangul) {
            const std::int8_t f = letterFrequency(c);
            ln = (f != 0 ? f / 8.0 : -13.0) + std::log(0.97);
        } else if (script == kScriptHiragana) {
            ln = std::log(0.40 / 80);
        } else if (script == kScriptKatakana) {
            ln = std::log(0.15 / 90);
        } else if (script == kScriptBopomofo) {
            ln = -10.0;
        } else if (const LetterPairs* pairs = LetterPairs::of(script)) {
            const int index = pairs->indexOf(c);
            ln = index < 0 ? -12.0 : pairs->logP(state_.previous == Own ? state_.previousLetter : LetterPairs::kEdge, index);
            state_.previousLetter = index;
            return ln + caseFactor(info);
        } else {
            ln = -std::log(static_cast<double>(std::max(lettersOf(script), 20)));
        }
        state_.previousLetter = LetterPairs::kEdge;
        return ln + caseFactor(info);
    }

    struct State {
        Class previous = Space;  // a stretch starts as after a space
        int previousLetter = LetterPairs::kEdge;
        int caseState = 0;  // 0: no letter before, 1: a lower-case one, 2: an upper-case one
    };

    const CodePoints& points_ = CodePoints::get();
    const System& system_;
    CharacterBytes bytes_;
    const std::array<std::array<double, kClasses>, kClasses>& ln_;
    State state_;
};

// How far a kept stretch reaches over what is around it: the characters at
// the ends of writing (a closing full stop or colon, a leading dash or
// quote) are as likely from random bytes, and the sum does not take them.
// The ends go on over characters that cost this much together at most.
constexpr double kEdgeSlack = 5.0;

struct Best {
    double sum = -1;
    std::size_t begin = 0, end = 0;
    std::vector<double> ratios;  // of each character of [from, to)
};

// The stretch of [from, to) whose ratios add up to the most, in a system.
// With a bound, the ratio of a character as the first of a stretch is only
// worked out when the bound says it may beat going on.
Best bestStretch(std::u32string_view characters, std::size_t from, std::size_t to, const System& system,
                 CharacterBytes bytes, const WritingBound* bound)
{
    Scorer scorer(system, bytes);
    Best best;
    best.ratios.reserve(to - from);
    double sum = 0;
    std::size_t start = from;
    for (std::size_t i = from; i < to; ++i) {
        // A stretch goes on, or starts here afresh when that gives more.
        const char32_t c = characters[i];
        const double after = scorer.next(c);
        best.ratios.push_back(after);
        if (i == from) {
            sum = scorer.first(c);
            start = i;
        } else if (bound != nullptr && (sum + after) * WritingBound::kScale >= bound->at(c)) {
            sum += after;
        } else if (const double first = scorer.first(c); sum + after < first) {
            sum = first;
            start = i;
        } else {
            sum += after;
        }
        if (sum > best.sum) {
            best.sum = sum;
            best.begin = start;
            best.end = i + 1;
        }
    }
    return best;
}

// The stretch with its ends reaching over the characters around it that
// cost little (kEdgeSlack), within [from, to).
std::pair<std::size_t, std::size_t> withEdges(const Best& best, std::size_t from, std::size_t to)
{
    const auto ratio = [&](std::size_t i) { return best.ratios[i - from]; };
    std::size_t end = best.end;
    double cost = 0;
    for (std::size_t i = best.end; i < to && cost > -2 * kEdgeSlack; ++i) {
        cost += ratio(i);
        if (cost >= -kEdgeSlack)
            end = i + 1;
    }
    std::size_t begin = best.begin;
    cost = 0;
    for (std::size_t i = best.begin; i > from && cost > -2 * kEdgeSlack; --i) {
        cost += ratio(i - 1);
        if (cost >= -kEdgeSlack)
            begin = i - 1;
    }
    return {begin, end};
}

// English and other Latin text typeset with quotes, dashes or ellipsis
// beyond ASCII, and no letter beyond it: ASCII letters and such marks only.
bool typographicLatin(std::u32string_view characters, std::size_t from, std::size_t to)
{
    bool letter = false, mark = false;
    for (std::size_t i = from; i < to; ++i) {
        const char32_t c = characters[i];
        if (c < 0x80) {
            letter = letter || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
        } else if ((c >= 0x2013 && c <= 0x2014) || (c >= 0x2018 && c <= 0x201d) || c == 0x2026) {
            mark = true;
        } else {
            return false;
        }
    }
    return letter && mark;
}

// The writing systems of the letters beyond ASCII in [from, to), those of
// most letters first (three at most).
std::vector<System> systemsIn(std::u32string_view characters, std::size_t from, std::size_t to)
{
    const CodePoints& points = CodePoints::get();
    std::vector<std::pair<System, std::size_t>> found;
    ScriptCode lastScript = kNoScript;
    std::size_t last = 0;
    for (std::size_t i = from; i < to; ++i) {
        const char32_t c = characters[i];
        if (c < 0x80)
            continue;
        const std::uint16_t info = points.info(c);
        const ScriptCode script = CodePoints::scriptOf(info);
        if (!(info & CodePoints::Letter) || script == kScriptCommon || script == kScriptInherited)
            continue;
        if (script == lastScript) {
            ++found[last].second;
            continue;
        }
        const System system = systemOf(script);
        auto it = std::find_if(found.begin(), found.end(), [&](const auto& f) { return f.first == system; });
        if (it == found.end()) {
            found.push_back({system, 1});
            it = found.end() - 1;
        } else {
            ++it->second;
        }
        lastScript = script;
        last = static_cast<std::size_t>(it - found.begin());
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (found.empty() && typographicLatin(characters, from, to))
        return {systemOf(kScriptLatin)};
    std::vector<System> systems;
    for (std::size_t k = 0; k < found.size() && k < 3; ++k)
        systems.push_back(found[k].first);
    return systems;
}

// Writing holds words: a stretch needs a letter of its system beyond ASCII
// (or, in Latin, the quotes and dashes of typeset English) and
// kMinimumLetters letters in all (its own or ASCII ones).
constexpr std::size_t kMinimumLetters = 3;

bool wordsEnough(std::u32string_view characters, std::size_t from, std::size_t to, const System& system)
{
    const CodePoints& points = CodePoints::get();
    bool own = false;
    std::size_t letters = 0;
    for (std::size_t i = from; i < to; ++i) {
        const std::uint16_t info = points.info(characters[i]);
        if (!(info & CodePoints::Letter))
            continue;
        const bool ours = system.has(CodePoints::scriptOf(info));
        own = own || (ours && characters[i] >= 0x80);
        letters += ours || characters[i] < 0x80;
    }
    own = own || (system.latin && typographicLatin(characters, from, to));
    return own && letters >= kMinimumLetters;
}

// What is left of a run, when `ascii`: its ASCII, as -e s finds it.
std::vector<TextSpan> asciiSpans(std::u32string_view characters,
                                 const std::vector<std::pair<std::size_t, std::size_t>>& rest, std::size_t minLength,
                                 bool ascii)
{
    std::vector<TextSpan> spans;
    if (!ascii)
        return spans;
    for (const auto& [from, to] : rest) {
        std::size_t i = from;
        while (i < to) {
            if (characters[i] >= 0x80) {
                ++i;
                continue;
            }
            std::size_t j = i;
            bool letter = false;
            while (j < to && characters[j] < 0x80) {
                const char32_t c = characters[j] | 0x20;
                letter = letter || (c >= 'a' && c <= 'z');
                ++j;
            }
            if (j - i >= minLength)
                spans.push_back({i, j, letter ? kScriptLatin : kScriptCommon});
            i = j;
        }
    }
    return spans;
}

// The most a character's ratio can be, whatever the writing system and the
// characters before it (a letter of another system scores kForeign): a
// stretch whose bounds add up to less than kMinimumEvidence everywhere holds
// no writing, and is passed over without scoring it under each system.
double highestRatioBeforeBytes(char32_t c)
{
    static const auto highestInto = [] {
        std::array<double, kClasses> t{};
        t.fill(-1e9);
        for (const auto& table : transitions())
            for (const auto& row : table)
                for (int b = 0; b < kClasses; ++b)
                    t[b] = std::max(t[b], row[b]);
        return t;
    }();
    // The best a letter of a table can get after any letter (or none).
    const auto bestPair = [](const LetterPairs& pairs, int index) {
        double best = pairs.logP(-1, index);
        for (int previous = 0; previous < pairs.size; ++previous)
            best = std::max(best, pairs.logP(previous, index));
        return std::max(best, pairs.logP(LetterPairs::kEdge, index));
    };
    const std::uint16_t info = CodePoints::get().info(c);
    const ScriptCode script = CodePoints::scriptOf(info);
    // Case factors are at most 0, and so are the priors of the systems.
    if (c < 0x80) {
        if (info & CodePoints::Letter) {
            const LetterPairs& pairs = *LetterPairs::of(kScriptLatin);
            const int index = pairs.indexOf(c);
            return std::max(highestInto[Own], highestInto[AsciiLetter]) + (index >= 0 ? bestPair(pairs, index) : 0.0);
        }
        if (c >= '0' && c <= '9')
            return highestInto[Digit] + std::log(0.1);
        if (c == ' ' || c == '\t')
            return highestInto[Space] + (c == ' ' ? 0 : -2.5);
        if (commonAsciiPunctuation(c))
            return highestInto[Punctuation] - 2.94;
        return highestInto[Other] - 2.6;
    }
    if (info & (CodePoints::Letter | CodePoints::Mark)) {
        if (script == kScriptCommon || script == kScriptInherited)
            return highestInto[Own] - 5.0;
        double own = 0;
        if (script == kScriptLatin) {
            const LetterPairs& pairs = *LetterPairs::of(kScriptLatin);
            const int index = pairs.indexOf(c);
            own = index >= 0 ? bestPair(pairs, index)
                  : (c >= 0xc0 && c <= 0x24f) || (c >= 0x1e00 && c <= 0x1eff) ? -9.0
                                                                             : -14.0;
        } else if (script == kScriptHan) {
            const std::int8_t f = letterFrequency(c);
            own = f != 0 ? f / 8.0 : -14.0;
        } else if (script == kScriptHangul) {
            const std::int8_t f = letterFrequency(c);
            own = (f != 0 ? f / 8.0 : -13.0) + std::log(0.97);
        } else if (script == kScriptHiragana) {
            own = std::log(0.40 / 80);
        } else if (script == kScriptKatakana) {
            own = std::log(0.15 / 90);
        } else if (script == kScriptBopomofo) {
            own = -10.0;
        } else if (const LetterPairs* pairs = LetterPairs::of(script)) {
            const int index = pairs->indexOf(c);
            own = index < 0 ? -12.0 : bestPair(*pairs, index);
        } else {
            own = -std::log(static_cast<double>(std::max(lettersOf(script), 20)));
        }
        return highestInto[Own] + own;
    }
    if (info & CodePoints::Space)
        return highestInto[Space] + (c == 0x3000 ? -2.0 : -3.0);
    if (info & CodePoints::Punctuation)
        return textPunctuation(c) ? highestInto[Punctuation] - 3.5 : highestInto[Other] - 9.0;
    if (info & CodePoints::Symbol)
        return highestInto[Other] + (c < 0x100 || c == 0x20ac || c == 0x2116 || c == 0x2122 ? -6.0 : -9.0);
    if (info & CodePoints::Number)
        return highestInto[Digit] - 3.5;
    return highestInto[Other] - 9.0;
}

// The letters and digits of a script, foreign to the systems of others.
bool mayBeForeign(char32_t c)
{
    const std::uint16_t info = CodePoints::get().info(c);
    const ScriptCode script = CodePoints::scriptOf(info);
    return c >= 0x80 && script != kScriptCommon && script != kScriptInherited;
}

double highestRatio(char32_t c, CharacterBytes bytes)
{
    const double ratio = highestRatioBeforeBytes(c) + randomNats(c, bytes);
    return mayBeForeign(c) ? std::max(ratio, kForeign) : ratio;
}

// mayHoldWriting, given the systems writtenSpans would try.
template <typename Systems>
bool mayHoldWritingIn(const WritingBound& bound, std::u32string_view characters, const Systems& systemsOf)
{
    std::int32_t sum = 0;
    bool reached = false;
    for (char32_t c : characters) {
        sum = std::max(sum, 0) + bound.at(c);
        if (sum >= WritingBound::kThreshold) {
            reached = true;
            break;
        }
    }
    if (!reached)
        return false;
    // Under each system writtenSpans tries, the letters of the others score
    // kForeign, whatever else they could.
    const CodePoints& points = CodePoints::get();
    const std::int32_t kForeignScaled = WritingBound::scaled(kForeign);
    for (const System& system : systemsOf()) {
        sum = 0;
        for (char32_t c : characters) {
            const std::uint16_t info = points.info(c);
            const ScriptCode script = CodePoints::scriptOf(info);
            const bool foreign = c >= 0x80 && (info & (CodePoints::Letter | CodePoints::Mark)) &&
                                 script != kScriptCommon && script != kScriptInherited && !system.has(script);
            sum = std::max(sum, 0) + (foreign ? kForeignScaled : bound.at(c));
            if (sum >= WritingBound::kThreshold)
                return true;
        }
    }
    return false;
}

}  // namespace

double characterLogP(char32_t c)
{
    const std::uint16_t info = CodePoints::get().info(c);
    if ((info & 0xff) == 0)
        return -20.0;
    if (c < 0x80)
        return -3.5;
    const ScriptCode script = CodePoints::scriptOf(info);
    if (script == kScriptHan || script == kScriptHangul) {
        const std::int8_t f = letterFrequency(c);
        return f != 0 ? f / 8.0 : -14.0;
    }
    if (script == kScriptHiragana || script == kScriptKatakana)
        return -5.5;
    if (info & (CodePoints::Letter | CodePoints::Mark))
        return systemPrior(systemOf(script)) < 0 ? -12.0 : -5.0;
    if (info & CodePoints::Space)
        return -3.0;
    if (info & CodePoints::Punctuation)
        return textPunctuation(c) ? -4.0 : -12.0;
    return (info & CodePoints::Number) ? -5.0 : -12.0;
}

ScriptCode mainScript(std::u32string_view characters)
{
    const CodePoints& points = CodePoints::get();
    std::array<ScriptCode, 8> seen{};
    std::array<std::size_t, 8> counts{};
    std::size_t kinds = 0;
    for (char32_t c : characters) {
        const std::uint16_t info = points.info(c);
        const ScriptCode script = CodePoints::scriptOf(info);
        if (!(info & CodePoints::Letter) || script == kScriptCommon || script == kScriptInherited)
            continue;
        std::size_t k = 0;
        while (k < kinds && seen[k] != script)
            ++k;
        if (k == kinds && kinds < seen.size()) {
            seen[kinds] = script;
            counts[kinds++] = 0;
        }
        if (k < kinds)
            ++counts[k];
    }
    ScriptCode script = kScriptCommon;
    std::size_t best = 0;
    for (std::size_t k = 0; k < kinds; ++k) {
        const bool latin = seen[k] == kScriptLatin;
        const bool bestLatin = script == kScriptLatin;
        if (best == 0 || (bestLatin && !latin) || (latin == bestLatin && counts[k] > best)) {
            script = seen[k];
            best = counts[k];
        }
    }
    return script;
}

namespace {

std::uint8_t familyFor(char32_t c)
{
    const std::uint16_t info = CodePoints::get().info(c);
    const ScriptCode script = CodePoints::scriptOf(info);
    // As the scorer calls a character foreign.
    if (c < 0x80 || !(info & (CodePoints::Letter | CodePoints::Mark | CodePoints::Number)) ||
        script == kScriptCommon || script == kScriptInherited || script < 0)
        return WritingBound::kEveryFamily;
    switch (script) {
    case kScriptHan:
    case kScriptBopomofo:
    case kScriptHiragana:
    case kScriptKatakana:
    case kScriptHangul:
        return 0;
    case kScriptLatin:
        return 1;
    default:
        return static_cast<std::uint8_t>(2 + script % (WritingBound::kFamilies - 2));
    }
}

}  // namespace

std::int32_t WritingBound::scaled(double ratio)
{
    // One more than rounded up, for the ratios' own rounding.
    return static_cast<std::int32_t>(std::ceil(ratio * kScale)) + 1;
}

const WritingBound& WritingBound::of(CharacterBytes bytes)
{
    static const std::array<WritingBound, 5> bounds = [] {
        std::array<WritingBound, 5> all;
        for (std::size_t k = 0; k < all.size(); ++k) {
            all[k].bytes_ = static_cast<CharacterBytes>(k);
            all[k].basic_.resize(0x10000);
            all[k].family_.resize(0x10000);
            for (char32_t c = 0; c < 0x10000; ++c) {
                all[k].family_[c] = familyFor(c);
                // A ratio is at most four random bytes' worth, within the
                // range; raising the lowest keeps it a bound.
                if (CodePoints::get().isText(c))
                    all[k].basic_[c] = static_cast<std::int16_t>(std::max(scaled(highestRatio(c, all[k].bytes_)), -30000));
            }
        }
        return all;
    }();
    return bounds[static_cast<std::size_t>(bytes)];
}


const std::int32_t FamilySums::kForeignScaled = WritingBound::scaled(kForeign);

std::uint8_t WritingBound::familyBeyondBasic(char32_t c) const
{
    return familyFor(c);
}

std::int32_t WritingBound::beyondBasic(char32_t c) const
{
    return scaled(highestRatio(c, bytes_));
}

bool readsAsShiftedAscii(std::u32string_view characters)
{
    std::size_t shifted = 0;
    for (char32_t c : characters) {
        if (c < 0x80)
            continue;
        if (!shiftedAsciiUnit(c))
            return false;
        ++shifted;
    }
    return shifted >= kShiftedAsciiCharacters;
}

bool WritingBound::mayHoldWriting(std::u32string_view characters) const
{
    return mayHoldWritingIn(*this, characters, [&] { return systemsIn(characters, 0, characters.size()); });
}

namespace {

std::vector<TextSpan> spansOfWriting(std::u32string_view characters, CharacterBytes bytes, std::size_t minLength,
                                     bool ascii, bool bounded)
{
    const WritingBound& bound = WritingBound::of(bytes);
    std::vector<TextSpan> spans;
    // Stretches still to judge; the written ones found split them.
    const bool utf16 = bytes == CharacterBytes::Utf16;
    std::vector<std::pair<std::size_t, std::size_t>> open = {{0, characters.size()}};
    std::vector<std::pair<std::size_t, std::size_t>> rest;
    if (utf16 && readsAsShiftedAscii(characters))
        std::swap(open, rest);
    while (!open.empty()) {
        const std::size_t from = open.back().first;
        const std::size_t to = open.back().second;
        open.pop_back();
        if (to - from < std::max<std::size_t>(minLength, 1)) {
            rest.push_back({from, to});
            continue;
        }
        std::vector<System> systems;
        const auto systemsOf = [&]() -> const std::vector<System>& {
            systems = systemsIn(characters, from, to);
            return systems;
        };
        if (!bounded)
            systemsOf();
        else if (!mayHoldWritingIn(bound, characters.substr(from, to - from), systemsOf)) {
            rest.push_back({from, to});
            continue;
        }
        Best chosen;
        for (const System& system : systems) {
            Best best = bestStretch(characters, from, to, system, bytes, bounded ? &bound : nullptr);
            best.sum += systemPrior(system);
            if (best.sum >= kMinimumEvidence && best.sum > chosen.sum &&
                wordsEnough(characters, best.begin, best.end, system))
                chosen = std::move(best);
        }
        if (chosen.sum < kMinimumEvidence) {
            rest.push_back({from, to});
            continue;
        }
        const auto [begin, end] = withEdges(chosen, from, to);
        if (end - begin < minLength) {
            rest.push_back({from, to});
            continue;
        }
        if (utf16 && readsAsShiftedAscii(characters.substr(begin, end - begin))) {
            // What is around it may still be writing.
            rest.push_back({begin, end});
            open.push_back({from, begin});
            open.push_back({end, to});
            continue;
        }
        spans.push_back({begin, end, mainScript(characters.substr(begin, end - begin))});
        open.push_back({from, begin});
        open.push_back({end, to});
    }
    std::vector<TextSpan> left = asciiSpans(characters, rest, minLength, ascii);
    spans.insert(spans.end(), left.begin(), left.end());
    std::sort(spans.begin(), spans.end(), [](const TextSpan& a, const TextSpan& b) { return a.begin < b.begin; });
    return spans;
}

}  // namespace

std::vector<TextSpan> writtenSpans(std::u32string_view characters, CharacterBytes bytes, std::size_t minLength,
                                   bool ascii)
{
    return spansOfWriting(characters, bytes, minLength, ascii, true);
}

std::vector<TextSpan> writtenSpansScored(std::u32string_view characters, CharacterBytes bytes, std::size_t minLength,
                                         bool ascii)
{
    return spansOfWriting(characters, bytes, minLength, ascii, false);
}

}  // namespace quarrow

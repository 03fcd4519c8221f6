#include "text/noise_rule.h"

#include "text/code_points.h"
#include "text/letter_pairs.h"

#include <array>

namespace quarrow {
namespace {

bool neutral(ScriptCode script)
{
    return script == kScriptCommon || script == kScriptInherited || script == kScriptLatin || script < 0;
}

bool inGroup(const ScriptCode* scripts, int count, std::initializer_list<ScriptCode> group)
{
    for (int i = 0; i < count; ++i) {
        bool found = false;
        for (ScriptCode g : group)
            found = found || g == scripts[i];
        if (!found)
            return false;
    }
    return true;
}

// One writing system: one script, or Han with its partners.
bool oneSystem(const ScriptCode* scripts, int count)
{
    return count <= 1 || inGroup(scripts, count, {kScriptHan, kScriptHiragana, kScriptKatakana}) ||
           inGroup(scripts, count, {kScriptHan, kScriptHangul}) || inGroup(scripts, count, {kScriptHan, kScriptBopomofo});
}

bool largeScript(ScriptCode script)
{
    return script == kScriptHan || script == kScriptHangul || script == kScriptHiragana ||
           script == kScriptKatakana || script == kScriptYi;
}

// Punctuation that may stand inside a word: hyphens, apostrophes, dots,
// slashes, Hebrew geresh and gershayim.
bool innerPunctuation(char32_t c)
{
    switch (c) {
    case '-': case '\'': case '.': case ',': case '/': case '_': case 0x00b7: case 0x02bc: case 0x2010:
    case 0x2011: case 0x2019: case 0x05f3: case 0x05f4: case '"':
        return true;
    default:
        return false;
    }
}

constexpr std::size_t kMinimumLetters = 6;
constexpr std::size_t kMinimumLargeLetters = 6;
constexpr std::size_t kMinimumLettersUnscored = 6;
constexpr double kMinimumPairTotal = 5.0;  // nats over the run

// Nats a letter pair must score above random letters, on average: the word
// lists of Arabic and Hebrew (written without most vowels, with prefixes
// joined) tell real words from random ones less sharply.
double minimumPairScore(ScriptCode script)
{
    switch (script) {
    case 2:  // Arabic
        return 0.15;
    case 19:  // Hebrew
        return 0.0;
    default:
        return 0.3;
    }
}

// a, e, i, o, u and y, with any accent.
bool latinVowel(char32_t c)
{
    static constexpr std::u32string_view kVowels =
        U"aeiouyAEIOUYàáâãäåæèéêëìíîïòóôõöøùúûüýÿÀÁÂÃÄÅÆÈÉÊËÌÍÎÏÒÓÔÕÖØÙÚÛÜÝŸāăąēĕėęěīĭįıōŏőœūŭůűų";
    return kVowels.find(c) != std::u32string_view::npos;
}

}  // namespace

bool sameWritingSystem(ScriptCode a, ScriptCode b)
{
    if (a == b || a == kScriptCommon || a == kScriptInherited || b == kScriptCommon || b == kScriptInherited)
        return true;
    // Scripts written without spaces take Latin words in between.
    if ((a == kScriptLatin && largeScript(b)) || (b == kScriptLatin && largeScript(a)))
        return true;
    const ScriptCode pair[2] = {a, b};
    return !neutral(a) && !neutral(b) && oneSystem(pair, 2);
}

bool ScriptMix::admits(ScriptCode script) const
{
    if (neutral(script))
        return true;
    ScriptCode scripts[4];
    int count = 0;
    for (int i = 0; i < count_; ++i) {
        if (scripts_[i] == script)
            return true;
        scripts[count++] = scripts_[i];
    }
    scripts[count++] = script;
    return oneSystem(scripts, count);
}

void ScriptMix::add(ScriptCode script)
{
    if (neutral(script))
        return;
    for (int i = 0; i < count_; ++i) {
        if (scripts_[i] == script)
            return;
    }
    if (count_ < 3)
        scripts_[count_++] = script;
}

namespace {

// What the rule counts in a stretch of characters.
struct Stats {
    std::array<ScriptCode, 8> seen{};  // the scripts of letters (not Common or Inherited)
    std::array<std::size_t, 8> counts{};
    std::size_t kinds = 0;
    std::size_t letters = 0, marks = 0, spaces = 0, nonAscii = 0, nonAsciiLetters = 0, large = 0, common = 0;
    std::size_t hangul = 0;
    std::size_t longWords = 0;  // words of three letters or more
    bool badWord = false, longNonAsciiWord = false, yi = false;
    bool glued = false;
    bool badAsciiWord = false, asciiGlued = false;
    std::size_t latinWordsWithoutVowel = 0;
    std::size_t nonAsciiSymbols = 0;  // symbols beyond ASCII
};

Stats collect(std::u32string_view characters)
{
    const CodePoints& points = CodePoints::get();
    Stats stats;
    auto& [seen, counts, kinds, letters, marks, spaces, nonAscii, nonAsciiLetters, large, common, hangul, longWords,
           badWord, longNonAsciiWord, yi, glued, badAsciiWord, asciiGlued, latinWordsWithoutVowel, nonAsciiSymbols] =
        stats;
    // A symbol (or odd punctuation) between two letters: random bytes put
    // them there, writing hardly ever does.
    bool afterLetter = false;  // a letter came, then nothing but odd characters
    bool oddSince = false;     // and at least one of them

    // The word being read.
    ScriptCode wordScripts[4];
    int wordScriptCount = 0;
    std::size_t wordLetters = 0;
    bool wordNonAscii = false, wordCased = false, sawLower = false, badCase = false;
    bool wordLatin = false, wordVowel = false;
    std::size_t uppers = 0;
    const auto endWord = [&] {
        if (wordLetters > 0) {
            // One writing system a word, and Latin only with itself.
            bool latin = false;
            for (int i = 0; i < wordScriptCount; ++i)
                latin = latin || wordScripts[i] == kScriptLatin;
            // Words of ASCII letters only count where Latin is the run's
            // main script (badAsciiWord).
            const bool mixed = (latin && wordScriptCount > 1) || !oneSystem(wordScripts, wordScriptCount);
            if (mixed || (wordCased && badCase))
                (wordNonAscii ? badWord : badAsciiWord) = true;
            if (wordLetters >= 2 && wordLatin && !wordVowel)
                ++latinWordsWithoutVowel;
            if (wordLetters >= 3) {
                ++longWords;
                longNonAsciiWord = longNonAsciiWord || wordNonAscii;
            }
        }
        wordScriptCount = 0;
        wordLetters = 0;
        wordNonAscii = wordCased = sawLower = badCase = wordLatin = wordVowel = false;
        uppers = 0;
    };

    ScriptCode lastLetterScript = kNoScript;
    bool lastLetterNonAscii = false;
    for (char32_t c : characters) {
        const std::uint16_t info = points.info(c);
        const ScriptCode script = CodePoints::scriptOf(info);
        if (info & CodePoints::Letter) {
            // Glue counts where a letter beyond ASCII is on either side.
            if (afterLetter && oddSince)
                (c >= 0x80 || lastLetterNonAscii ? glued : asciiGlued) = true;
            lastLetterNonAscii = c >= 0x80;
            afterLetter = true;
            oddSince = false;
            lastLetterScript = script;
        } else if (info & CodePoints::Space) {
            afterLetter = false;
        } else if (!(info & CodePoints::Mark) && afterLetter) {
            const bool odd = (info & CodePoints::Symbol) ||
                             (!largeScript(lastLetterScript) && (((info & CodePoints::Punctuation) && !innerPunctuation(c)) ||
                                                                 (c >= '0' && c <= '9')));
            oddSince = oddSince || odd;
        }
        nonAscii += c >= 0x80;
        nonAsciiSymbols += c >= 0x80 && (info & CodePoints::Symbol);
        if (info & CodePoints::Space)
            ++spaces;
        if (!(info & (CodePoints::Letter | CodePoints::Mark))) {
            endWord();
            continue;
        }
        if (info & CodePoints::Mark) {
            ++marks;
            continue;
        }
        ++letters;
        ++wordLetters;
        if (script == kScriptLatin) {
            wordLatin = true;
            wordVowel = wordVowel || latinVowel(c);
        }
        if (c >= 0x80) {
            ++nonAsciiLetters;
            wordNonAscii = true;
        }
        if (largeScript(script)) {
            ++large;
            common += (info & CodePoints::Common) != 0;
            yi = yi || script == kScriptYi;
            hangul += script == kScriptHangul;
        }
        if (script != kScriptCommon && script != kScriptInherited) {
            bool known = false;
            for (int i = 0; i < wordScriptCount && !known; ++i)
                known = wordScripts[i] == script;
            if (!known && wordScriptCount < 4)
                wordScripts[wordScriptCount++] = script;
        }
        // Case: once a lower-case letter came, no upper-case one; several
        // upper-case letters then lower case is no word either.
        if (info & CodePoints::Upper) {
            wordCased = true;
            if (sawLower)
                badCase = true;
            ++uppers;
        } else if (info & CodePoints::Lower) {
            wordCased = true;
            if (uppers > 1)
                badCase = true;
            sawLower = true;
        }
        if (script == kScriptCommon || script == kScriptInherited)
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
    endWord();
    return stats;
}

ScriptCode mainScriptOf(const Stats& stats, std::size_t& best)
{
    ScriptCode script = kScriptCommon;
    best = 0;
    for (std::size_t k = 0; k < stats.kinds; ++k) {
        const bool latin = stats.seen[k] == kScriptLatin;
        const bool bestLatin = script == kScriptLatin;
        if (best == 0 || (bestLatin && !latin) || (latin == bestLatin && stats.counts[k] > best)) {
            script = stats.seen[k];
            best = stats.counts[k];
        }
    }
    return script;
}

bool passes(const Stats& stats, std::u32string_view characters)
{
    std::size_t best = 0;
    const ScriptCode script = mainScriptOf(stats, best);
    const std::size_t solid = characters.size() - stats.spaces;
    const bool latin = script == kScriptLatin || script == kScriptCommon;
    const std::size_t letterish = stats.letters + stats.marks;
    const bool lettersEnough = latin ? 4 * letterish >= 3 * solid : 2 * letterish >= solid;
    if (stats.badWord || stats.glued || !lettersEnough)
        return false;
    if (stats.large > 0 && !latin) {
        // All common, but one in ten; Korean mostly Hangul.
        return stats.large >= kMinimumLargeLetters && !stats.yi && 10 * (stats.large - stats.common) <= stats.large &&
               (stats.hangul == 0 || 3 * stats.hangul >= 2 * stats.large);
    }
    if (latin) {
        // No table for the many languages written in Latin: the shape of
        // words only, asked more of.
        // Latin words have vowels; symbols beyond ASCII come with letters
        // beyond it, not alone.
        return !stats.badAsciiWord && !stats.asciiGlued && stats.letters >= 6 && stats.longWords >= 2 &&
               stats.latinWordsWithoutVowel == 0 &&
               (stats.nonAsciiLetters == 0 ? stats.nonAsciiSymbols == 0 : stats.longNonAsciiWord);
    }
    if (const auto score = letterPairScore(characters, script))
        return best >= kMinimumLetters && score->perPair >= minimumPairScore(script) &&
               score->perPair * static_cast<double>(score->pairs) >= kMinimumPairTotal;
    // Scripts without a table: a longer run of them.
    return best + stats.marks >= kMinimumLettersUnscored;
}

// Where the garbage at a run's edge may end (starts) or begin (ends): after
// a character that is no letter, at an upper-case letter after a letter, at
// a change of script, after a rare letter of a large script.
bool cutPoint(std::u32string_view characters, std::size_t i)
{
    const CodePoints& points = CodePoints::get();
    const std::uint16_t before = points.info(characters[i - 1]);
    const std::uint16_t at = points.info(characters[i]);
    if (!(before & CodePoints::Letter))
        return !(before & CodePoints::Mark);
    if (!(at & CodePoints::Letter))
        return false;
    if ((at & CodePoints::Upper) || CodePoints::scriptOf(at) != CodePoints::scriptOf(before))
        return true;
    return largeScript(CodePoints::scriptOf(before)) && !(before & CodePoints::Common);
}

}  // namespace

TextVerdict judgeText(std::u32string_view characters, bool noiseRule, std::size_t minLength)
{
    const Stats stats = collect(characters);
    TextVerdict verdict;
    std::size_t best = 0;
    verdict.script = mainScriptOf(stats, best);
    if (!noiseRule || stats.nonAscii == 0)
        return verdict;
    verdict.keep = passes(stats, characters);
    if (verdict.keep)
        return verdict;
    // More rare letters than the edges can hold, or a run far longer than
    // its edges: random bytes throughout.
    if ((stats.large > 0 && stats.large - stats.common > stats.large / 10 + 4) || characters.size() > 256)
        return verdict;
    // Random bytes around text stick to its first and last words: judge the
    // run without them too, cut at the first and the last few cut points.
    constexpr int kTries = 8;
    const std::size_t n = characters.size();
    std::size_t starts[kTries + 1] = {0};
    std::size_t ends[kTries + 1] = {n};
    int startCount = 1, endCount = 1;
    for (std::size_t i = 1; i < n && startCount <= kTries; ++i) {
        if (cutPoint(characters, i))
            starts[startCount++] = i;
    }
    for (std::size_t i = n - 1; i > 0 && endCount <= kTries; --i) {
        if (cutPoint(characters, i))
            ends[endCount++] = i;
    }
    for (int a = 0; a < startCount; ++a) {
        for (int b = 0; b < endCount; ++b) {
            // The core holds at least half the run.
            if ((a == 0 && b == 0) || ends[b] <= starts[a] || 2 * (ends[b] - starts[a]) < n ||
                ends[b] - starts[a] < minLength)
                continue;
            const std::u32string_view core = characters.substr(starts[a], ends[b] - starts[a]);
            const Stats inner = collect(core);
            // A core of ASCII only is text as -e s finds it, and is all that
            // is kept; a core beyond ASCII keeps the run whole, as the edges
            // may hold the text's first or last letters.
            if (inner.nonAscii == 0) {
                verdict.keep = true;
                verdict.script = collect(core).letters > 0 ? kScriptLatin : kScriptCommon;
                verdict.begin = starts[a];
                verdict.end = ends[b];
                return verdict;
            }
            if (passes(inner, core)) {
                verdict.keep = true;
                return verdict;
            }
        }
    }
    return verdict;
}

}  // namespace quarrow

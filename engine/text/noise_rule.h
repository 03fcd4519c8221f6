#pragma once
// The noise rule: which runs of decoded text look like writing. Random and
// compressed bytes read in almost any charset give "characters" (about 96%
// of random byte pairs are valid UTF-16), so a run that holds anything
// beyond ASCII must show the marks of real text:
//  - its letters keep to one writing system: one script, or Han with kana
//    (Japanese), with Hangul (Korean) or with Bopomofo; Latin, Common and
//    Inherited characters go with any (the run builder cuts a run where a
//    letter of another system starts, see ScriptMix and sameWritingSystem);
//  - each word holding a letter beyond ASCII is in one writing system and,
//    in scripts with case, lower case, upper case or capitalized; no symbol,
//    digit or odd punctuation glues such a letter to another letter;
//  - at least half its characters other than spaces (three quarters where
//    Latin is the main script) are letters or marks;
//  - Cyrillic, Greek, Arabic, Hebrew and Thai: six letters or more whose
//    pairs score above random letters by the dictionaries' pair table
//    (letter_pairs.h); Han, Hangul and kana: six or more, all common ones
//    but one in ten (common_letters.h), Korean mostly Hangul, Yi never;
//    other scripts: six letters and marks; Latin: six letters, two words of
//    three letters or more, every word with a vowel, and a letter beyond
//    ASCII in a word of three or more (symbols beyond ASCII alone do not do);
//  - random bytes stick to the first and last words of real text, so a run
//    that fails is judged again without a few edge pieces (keeping at least
//    half of it); what is left of ASCII only is kept as -e s would find it.
// Runs of ASCII only are never noise: they are judged as -e s judges them.

#include "text/scripts.h"

#include <string_view>

namespace quarrow {

// Tells whether a letter of a script may join a run, by the writing systems
// its letters so far allow.
class ScriptMix {
public:
    bool admits(ScriptCode script) const;
    void add(ScriptCode script);
    void clear() { count_ = 0; }

private:
    ScriptCode scripts_[3] = {};
    int count_ = 0;
};

// True when letters of the two scripts may stand side by side in a word:
// the same script, Common or Inherited with any, two of one writing system
// (Han with kana, Hangul or Bopomofo), or Latin with one of those.
bool sameWritingSystem(ScriptCode a, ScriptCode b);

struct TextVerdict {
    bool keep = true;
    ScriptCode script = kScriptCommon;  // the run's main script
    // What is kept: random bytes around text stick to its first and last
    // words; where what is left without them is ASCII only, only that is
    // kept.
    std::size_t begin = 0;
    std::size_t end = static_cast<std::size_t>(-1);
};

// The main script (the script of most letters, a script other than Latin
// first; Common when there are none) and, with the rule on, whether the run
// passes it, whole or judged without the garbage at its edges (at least half
// of it, and at least minLength characters).
TextVerdict judgeText(std::u32string_view characters, bool noiseRule, std::size_t minLength = 1);

}  // namespace quarrow

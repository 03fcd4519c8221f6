/*
 * Gives each script's letter pair table, built from the included data into a 256-slot array
 * indexed by script code on first use. indexOf lower-cases a character through ICU and
 * binary-searches the script's letters. logP reads a stored byte and divides it by the scale to
 * get nats.
 */
#include "text/letter_pairs.h"

#include "text/icu_library.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace quarrow {
namespace {

struct LetterPairTable {
    ScriptCode script;
    const char32_t* letters;
    int size;
    const std::int8_t* pairs;
};

// The size comes from std::size, so each table's letters must be an array, not a pointer.
#define QUARROW_PAIR_TABLE(script, letters, pairs) {script, letters, static_cast<int>(std::size(letters)), pairs}
#include "text/letter_pairs.inc"
#undef QUARROW_PAIR_TABLE

constexpr double kScale = 8.0;
constexpr double kUnknown = -7.0;  // ln P for a letter the table lacks

const LetterPairs* const* tables()
{
    static const LetterPairs* const* all = [] {
        static LetterPairs built[std::size(kLetterPairTables)];
        // Where two tables share a script, the later one's entry wins.
        static const LetterPairs* byScript[256] = {};
        for (std::size_t i = 0; i < std::size(kLetterPairTables); ++i) {
            const LetterPairTable& t = kLetterPairTables[i];
            built[i] = {t.script, t.letters, t.size, t.pairs};
            byScript[static_cast<std::uint8_t>(t.script)] = &built[i];
        }
        return byScript;
    }();
    return all;
}

}  // namespace

const LetterPairs* LetterPairs::of(ScriptCode script)
{
    return script >= 0 && script < 256 ? tables()[script] : nullptr;
}

int LetterPairs::indexOf(char32_t c) const
{
    const auto lower = static_cast<char32_t>(icu::functions().tolower(static_cast<UChar32>(c)));
    // lower_bound needs letters sorted ascending.
    const char32_t* it = std::lower_bound(letters, letters + size, lower);
    return it != letters + size && *it == lower ? static_cast<int>(it - letters) : -1;
}

double LetterPairs::logP(int previous, int next) const
{
    if (previous == -1 || next == -1)
        return kUnknown;
    // kEdge takes row or column `size`. For example, with size 30, previous kEdge and next 4, the
    // cell is pairs[30*31+4] = pairs[934], and a stored -24 gives -3 nats.
    const int from = previous == kEdge ? size : previous;
    const int to = next == kEdge ? size : next;
    return pairs[from * (size + 1) + to] / kScale;
}

}  // namespace quarrow

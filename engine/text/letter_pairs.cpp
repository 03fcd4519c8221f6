#include "text/letter_pairs.h"

#include "text/code_points.h"
#include "text/icu_library.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace quarrow {
namespace {

struct LetterPairTable {
    ScriptCode script;
    std::span<const char32_t> letters;  // in order
    const std::int8_t* pairs;           // (letters + 1) squared, the last for a word's edge
};

#include "text/letter_pairs.inc"

constexpr double kScale = 8.0;
constexpr double kUnknown = -7.0;  // ln P for a letter the table lacks

}  // namespace

std::optional<PairScore> letterPairScore(std::u32string_view characters, ScriptCode script)
{
    const LetterPairTable* table = nullptr;
    for (const LetterPairTable& t : kLetterPairTables) {
        if (t.script == script)
            table = &t;
    }
    if (!table)
        return std::nullopt;
    const CodePoints& points = CodePoints::get();
    const auto size = static_cast<std::ptrdiff_t>(table->letters.size());
    const double uniform = std::log(static_cast<double>(size + 1));
    const std::ptrdiff_t edge = size;
    double total = 0;
    std::size_t pairs = 0;
    std::ptrdiff_t previous = -2;  // -2: outside a word, -1: an unknown letter
    const auto step = [&](std::ptrdiff_t from, std::ptrdiff_t to) {
        const double logP = from < 0 || to < 0 ? kUnknown : table->pairs[from * (size + 1) + to] / kScale;
        total += logP + uniform;
        ++pairs;
    };
    const auto indexOf = [&](char32_t c) -> std::ptrdiff_t {
        const char32_t lower = static_cast<char32_t>(icu::functions().tolower(static_cast<UChar32>(c)));
        const auto it = std::lower_bound(table->letters.begin(), table->letters.end(), lower);
        return it != table->letters.end() && *it == lower ? it - table->letters.begin() : -1;
    };
    for (char32_t c : characters) {
        const std::uint16_t info = points.info(c);
        const bool ours = (info & (CodePoints::Letter | CodePoints::Mark)) && CodePoints::scriptOf(info) == script;
        if (!ours) {
            if (previous != -2)
                step(previous, edge);
            previous = -2;
            continue;
        }
        const std::ptrdiff_t index = indexOf(c);
        step(previous == -2 ? edge : previous, index);
        previous = index;
    }
    if (previous != -2)
        step(previous, edge);
    PairScore score;
    score.pairs = pairs;
    score.perPair = pairs == 0 ? 0 : total / static_cast<double>(pairs);
    return score;
}

}  // namespace quarrow

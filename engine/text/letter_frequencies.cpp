#include "text/letter_frequencies.h"

#include <iterator>
#include <vector>

namespace quarrow {
namespace {

struct LetterFrequency {
    char32_t letter;
    std::int8_t value;
};

#include "text/letter_frequencies.inc"

// Every listed letter is in the Basic Multilingual Plane: one byte each.
const std::vector<std::int8_t>& table()
{
    static const std::vector<std::int8_t> values = [] {
        std::vector<std::int8_t> v(0x10000, 0);
        for (const LetterFrequency& f : kHanFrequencies)
            v[f.letter] = f.value;
        for (const LetterFrequency& f : kHangulFrequencies)
            v[f.letter] = f.value;
        return v;
    }();
    return values;
}

}  // namespace

std::int8_t letterFrequency(char32_t c)
{
    return c < 0x10000 ? table()[c] : 0;
}

}  // namespace quarrow

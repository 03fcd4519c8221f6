#include "text/letter_frequencies.h"

#include <iterator>
#include <span>
#include <vector>

namespace quarrow {
namespace {

struct LetterFrequency {
    char32_t letter;
    std::int8_t value;
};

#include "text/letter_frequencies.inc"

// The letters of the Basic Multilingual Plane, one byte each; the script
// that writes the lists leaves out the rare letters beyond it, and a letter
// beyond it that still came would be skipped rather than written past the end.
const std::vector<std::int8_t>& table()
{
    static const std::vector<std::int8_t> values = [] {
        std::vector<std::int8_t> v(0x10000, 0);
        for (const auto& list : {std::span<const LetterFrequency>(kHanFrequencies),
                                 std::span<const LetterFrequency>(kHangulFrequencies)}) {
            for (const LetterFrequency& f : list) {
                if (f.letter < v.size())
                    v[f.letter] = f.value;
            }
        }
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

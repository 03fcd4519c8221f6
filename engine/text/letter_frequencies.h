#pragma once
// How often each Han character and Hangul syllable comes in writing
// (letter_frequencies.inc, from Unihan's frequency counts and the words of
// a Korean dictionary), for the text model.

#include <cstdint>

namespace quarrow {

// round(8 * ln p), p the letter's share of its script's letters in writing;
// 0 for a letter too rare to be listed.
std::int8_t letterFrequency(char32_t c);

}  // namespace quarrow

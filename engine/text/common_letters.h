#pragma once
// Letters of the scripts with thousands of them that are common in writing:
// the Han characters of the lists in Unihan (common_han.inc), the Hangul
// syllables of KS X 1001 (the 2,350 of everyday Korean), and the full-width
// kana. Random bytes read as such a script give rare letters mostly.

#include <cstdint>
#include <vector>

namespace quarrow {

// Every common letter, in order.
std::vector<char32_t> commonLetters();

}  // namespace quarrow

#pragma once
// The 32 punctuation characters a user may choose to keep, in check-box
// order: index 0 is CheckBox1 (space), index 31 is CheckBox32 (grave accent).

#include <array>
#include <bitset>
#include <optional>
#include <string_view>

namespace quarrow {

inline constexpr int kSymbolCount = 32;

inline constexpr std::array<char, kSymbolCount> kSymbolChars = {
    ' ', '.', ':', '@', '!', '#', '$', '%', '^', '&', '*', '(', ')', '-', '_', '=',
    '+', '[', ']', '{', '}', '|', '\\', '/', '?', '"', '\'', ';', '<', '>', '~', '`',
};

// Bit i set means the check box for kSymbolChars[i] is ticked.
using SymbolSet = std::bitset<kSymbolCount>;

// Index into kSymbolChars, or nullopt for a character that is not one of the 32.
std::optional<int> symbolIndex(char c);

}  // namespace quarrow

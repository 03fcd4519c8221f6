/*
 * Maps a punctuation character to its check-box index by a linear search of the 32 characters.
 */
#include "base/symbols.h"

#include <algorithm>

namespace quarrow {

std::optional<int> symbolIndex(char c)
{
    const auto* it = std::find(kSymbolChars.begin(), kSymbolChars.end(), c);
    if (it == kSymbolChars.end())
        return std::nullopt;
    return static_cast<int>(it - kSymbolChars.begin());
}

}  // namespace quarrow

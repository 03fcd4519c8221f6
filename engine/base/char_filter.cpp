/*
 * Builds the 256-entry table of kept bytes: ASCII letters and digits always, any other byte only
 * when symbolIndex maps it to a ticked symbol.
 */
#include "base/char_filter.h"

namespace quarrow {

bool symbolChecked(const SymbolSet& ticked, std::uint8_t b)
{
    // A byte with no symbol index is never checked.
    const auto index = symbolIndex(static_cast<char>(b));
    return index && ticked.test(static_cast<std::size_t>(*index));
}

CharFilter::CharFilter(const SymbolSet& ticked)
{
    for (int b = 0; b < 256; ++b) {
        const bool digit = b >= '0' && b <= '9';
        const bool lower = b >= 'a' && b <= 'z';
        const bool upper = b >= 'A' && b <= 'Z';
        const auto byte = static_cast<std::uint8_t>(b);
        table_[byte] = (digit || lower || upper || symbolChecked(ticked, byte)) ? 1 : 0;
    }
}

}  // namespace quarrow

#pragma once
// Decides which bytes count as text: letters and digits always, plus the
// ticked symbols. Built once per scan from a snapshot of the check boxes.

#include "base/symbols.h"

#include <array>
#include <cstdint>

namespace quarrow {

// True when b is one of the 32 symbols and its box is ticked (never for
// letters and digits).
bool symbolChecked(const SymbolSet& ticked, std::uint8_t b);

class CharFilter {
public:
    explicit CharFilter(const SymbolSet& ticked);

    bool accepts(std::uint8_t b) const { return table_[b] != 0; }

    // 1 for a kept byte, 0 otherwise; indexed by byte value.
    const std::array<std::uint8_t, 256>& table() const { return table_; }

private:
    std::array<std::uint8_t, 256> table_{};
};

}  // namespace quarrow

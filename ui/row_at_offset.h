#pragma once
// From a byte of the file to the main window's row that holds it, for the
// strings window's "show in the list". The rows learn their offsets in the
// file elsewhere; until RowStore has offset(i) (the offset of row i's first
// byte, rising with i) the lookup finds nothing and says so.

#include "row_store.h"

#include <concepts>
#include <cstdint>

namespace quarrow::ui {

template <typename Rows>
concept RowsWithOffsets = requires(const Rows& rows, std::int64_t i) {
    { rows.rowCount() } -> std::convertible_to<std::int64_t>;
    { rows.offset(i) } -> std::convertible_to<std::uint64_t>;
};

// True once the window's rows know where in the file they start.
inline constexpr bool kRowOffsetsAvailable = RowsWithOffsets<RowStore>;

// The last row starting at or before `offset`, -1 when there is none.
template <RowsWithOffsets Rows>
std::int64_t lastRowStartingAtOrBefore(const Rows& rows, std::uint64_t offset)
{
    std::int64_t low = 0, high = rows.rowCount();  // answer lies in [low - 1, high)
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (rows.offset(middle) <= offset)
            low = middle + 1;
        else
            high = middle;
    }
    return low - 1;
}

// The row of the main window holding byte `offset` of its file; -1 when no
// row does or the rows carry no offsets (kRowOffsetsAvailable is false).
int rowHoldingOffset(const RowStore& rows, std::uint64_t offset);

}  // namespace quarrow::ui

#include "row_at_offset.h"

#include <climits>

namespace quarrow::ui {
namespace {

// A template, so that the branch for rows without offsets is never compiled
// against a RowStore that lacks them, and the other way round.
template <typename Rows>
int rowHoldingOffsetIn([[maybe_unused]] const Rows& rows, [[maybe_unused]] std::uint64_t offset)
{
    if constexpr (RowsWithOffsets<Rows>) {
        // A row holds the bytes from its offset up to the next row's; the
        // rows the list shows are indexed with int.
        const std::int64_t row = lastRowStartingAtOrBefore(rows, offset);
        return row <= INT_MAX ? static_cast<int>(row) : -1;
    } else {
        // Stub: RowStore has no offset(i) yet. Once it has, the branch above
        // compiles in with no change here.
        return -1;
    }
}

}  // namespace

int rowHoldingOffset(const RowStore& rows, std::uint64_t offset)
{
    return rowHoldingOffsetIn(rows, offset);
}

}  // namespace quarrow::ui

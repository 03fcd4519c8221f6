#include "ui/row_at_offset.h"

#include <climits>

namespace quarrow::ui {

int rowHoldingOffset(const RowStore& rows, std::uint64_t offset)
{
    // The rows the list shows are indexed with int.
    const std::int64_t row = rows.rowForOffset(offset);
    return row <= INT_MAX ? static_cast<int>(row) : -1;
}

}  // namespace quarrow::ui

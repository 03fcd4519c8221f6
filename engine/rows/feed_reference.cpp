#include "rows/row_builder.h"

namespace quarrow::detail {

// The plain loop every other path must agree with: each byte in turn.
std::size_t feedReference(RowBuilder& builder, const std::uint8_t* bytes, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (builder.examine(bytes[i], i))
            return i + 1;
    }
    return n;
}

}  // namespace quarrow::detail

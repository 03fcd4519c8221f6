#pragma once
// The matching rule and the row walk written the plain way, one character
// position and one row at a time, for the fast search to be checked against.

#include "base/messages.h"
#include "stores/row_store.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarrow::testing {

// For every start position in the row, the part of the row that begins
// there and is as long as the text (shorter where the row ends) is compared
// with the text.
inline bool referenceContains(std::string_view row, std::string_view text)
{
    for (std::size_t p = 0; p < row.size(); ++p) {
        if (row.substr(p, text.size()) == text)
            return true;
    }
    return false;
}

inline std::optional<std::int64_t> referenceFindRow(const RowStore& rows, std::int64_t from,
                                                    std::int64_t lastLine, std::string_view text)
{
    for (std::int64_t i = from;; ++i) {
        if (!rows.hasRow(i))
            throw Error(messages::listIndexOutOfBounds(i));
        if (referenceContains(rows.row(i), text))
            return i;
        if (i >= lastLine)
            return std::nullopt;
    }
}

}  // namespace quarrow::testing

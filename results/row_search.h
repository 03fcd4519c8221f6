#pragma once
// Searching the rows of the result list for a text, byte for byte and
// case-sensitive, within one row at a time.

#include "stores/row_store.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarrow {

// Whether `row` holds `text`, byte for byte and case-sensitive. An empty row
// holds nothing, not even an empty text; an empty text is in every other row.
bool rowContains(std::string_view row, std::string_view text);

// Examines rows from, from + 1, ... and returns the first that holds `text`,
// stopping after row `lastLine` (row `from` is examined even when it is past
// `lastLine`). Reaching a row the store does not hold throws
// Error("List index out of bounds (%d)") with that row's index.
std::optional<std::int64_t> findRow(const RowStore& rows, std::int64_t from, std::int64_t lastLine,
                                    std::string_view text);

enum class SearchResult {
    Found,          // `row` holds the text; the next search starts after it
    NotFound,       // rows searchStart..lastLine were examined, none holds it
    StoppedAtOnce,  // there was no row to examine, none was read
};

struct SearchOutcome {
    SearchResult result;
    std::int64_t row = -1;  // the row found
};

// One press of "search": looks from `searchStart` through `lastLine`. It
// stops at once when searchStart is past lastLine, or at it while the list
// holds no row there. A missing row throws as findRow does.
SearchOutcome searchRows(const RowStore& rows, std::int64_t lastLine, std::int64_t searchStart,
                         std::string_view text);

}  // namespace quarrow

#pragma once
// "search" and "new search" over the rows of the result list.
//
// The window's handlers are a few lines each:
//
//   Button5Click:
//     ListBox1->setFocus();
//     const auto found = search(rows, LastLine, SearchStart, edit1Bytes, setButton5Caption);
//     if (found) select row *found (which brings it into view);
//     Label2 caption = captions::lineIndicator(index of the selected row, -1 when none);
//
//   Button6Click:
//     newSearch(SearchStart, setButton5Caption);
//     select row 0 when the list has one; ListBox1->setFocus();
//     Label2 caption = captions::lineIndicator(0);

#include "captions.h"
#include "row_store.h"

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

// One press of "search". Shows "busy", then "not found" at once when
// `searchStart` is not below `lastLine`; otherwise looks from `searchStart`
// through `lastLine`. A find moves `searchStart` past the row found, shows
// "found/Search again" and returns the row; otherwise shows "not found" and
// leaves `searchStart` alone. A missing row throws as findRow does, with
// "busy" still showing and `searchStart` unchanged.
std::optional<std::int64_t> search(const RowStore& rows, std::int64_t lastLine, std::int64_t& searchStart,
                                   std::string_view text, const CaptionSetter& setButton5Caption);

// "new search": back to the first row, and the button reads "search" again.
void newSearch(std::int64_t& searchStart, const CaptionSetter& setButton5Caption);

}  // namespace quarrow

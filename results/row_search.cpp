#include "results/row_search.h"

#include "base/messages.h"

#include <algorithm>
#include <cstring>

namespace quarrow {
namespace {

[[noreturn]] void missingRow(std::int64_t index)
{
    throw Error(messages::listIndexOutOfBounds(index));
}

// Position of the first `text` in `hay` at or after `from`, or npos.
std::size_t findBytes(std::string_view hay, std::size_t from, std::string_view text)
{
    const void* hit = ::memmem(hay.data() + from, hay.size() - from, text.data(), text.size());
    return hit == nullptr ? std::string_view::npos
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data());
}

// The first row in first..last (all held by the store) that holds `text`.
// The rows lie back to back in one buffer, so one pass of the substring
// search covers them all; a hit that runs over the end of its row is no
// match, and the search resumes at the next row.
std::optional<std::int64_t> sweep(const RowStore& rows, std::int64_t first, std::int64_t last,
                                  std::string_view text)
{
    if (text.empty()) {
        for (std::int64_t i = first; i <= last; ++i) {
            if (rows.rowBegin(i + 1) > rows.rowBegin(i))
                return i;
        }
        return std::nullopt;
    }
    const std::string_view all = rows.bytes();
    const std::size_t end = rows.rowBegin(last + 1);
    const std::string_view hay = all.substr(0, end);
    std::size_t pos = rows.rowBegin(first);
    std::int64_t row = first;
    while (pos + text.size() <= end) {
        const std::size_t hit = findBytes(hay, pos, text);
        if (hit == std::string_view::npos)
            return std::nullopt;
        // The row the hit starts in: the first whose end lies beyond it.
        std::int64_t lo = row;
        std::int64_t hi = last;
        while (lo < hi) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (rows.rowBegin(mid + 1) > hit)
                hi = mid;
            else
                lo = mid + 1;
        }
        const std::size_t rowEnd = rows.rowBegin(lo + 1);
        if (hit + text.size() <= rowEnd)
            return lo;
        // Every later start in this row runs over its end as well.
        row = lo + 1;
        pos = rowEnd;
    }
    return std::nullopt;
}

}  // namespace

bool rowContains(std::string_view row, std::string_view text)
{
    if (row.empty())
        return false;
    return row.find(text) != std::string_view::npos;
}

std::optional<std::int64_t> findRow(const RowStore& rows, std::int64_t from, std::int64_t lastLine,
                                    std::string_view text)
{
    if (!rows.hasRow(from))
        missingRow(from);
    const std::int64_t last = std::max(from, std::min(lastLine, rows.rowCount() - 1));
    if (const auto found = sweep(rows, from, last, text))
        return found;
    if (lastLine > last)
        missingRow(last + 1);
    return std::nullopt;
}

SearchOutcome searchRows(const RowStore& rows, std::int64_t lastLine, std::int64_t searchStart,
                         std::string_view text)
{
    // LastLine is the last row a search may examine, so a search that starts
    // at it still reads it; with no row there, there is nothing to read.
    if (searchStart > lastLine || (searchStart == lastLine && !rows.hasRow(searchStart)))
        return {SearchResult::StoppedAtOnce};
    if (const auto found = findRow(rows, searchStart, lastLine, text))
        return {SearchResult::Found, *found};
    return {SearchResult::NotFound};
}

}  // namespace quarrow

#pragma once
// Checks the fast row search against the plain row-by-row walk on one input.
//
// Input: byte 0 picks the first row examined, byte 1 LastLine, byte 2 the
// length of the search text, which follows; the rest is the rows, split at
// each line feed.

#include "base/messages.h"
#include "results/row_search.h"
#include "stores/row_store.h"
#include "support/search_reference.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarrow::fuzz {

// What one way of finding a row ended with: "row N", "none" or the error.
template <typename Find>
std::string searchOutcome(Find find)
{
    try {
        const auto found = find();
        return found ? "row " + std::to_string(*found) : "none";
    } catch (const Error& e) {
        return e.what();
    }
}

// Empty when the fast search and the plain walk agree, else what differed.
inline std::string searchDisagreement(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return {};
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::int64_t from = static_cast<std::int8_t>(data[0]) % 8;
    const std::int64_t lastLine = static_cast<std::int8_t>(data[1]);
    const std::size_t textLength = std::min<std::size_t>(data[2], size - 3);
    const std::string_view text = input.substr(3, textLength);
    std::string_view rest = input.substr(3 + textLength);

    RowStore rows;
    while (!rest.empty()) {
        const auto cut = rest.find('\n');
        rows.append(rest.substr(0, cut), static_cast<std::uint64_t>(rest.data() - input.data()));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }

    for (std::int64_t i = 0; i < rows.rowCount(); ++i) {
        if (quarrow::rowContains(rows.row(i), text) != testing::referenceContains(rows.row(i), text))
            return "rowContains differs on row " + std::to_string(i);
    }

    const auto fast = searchOutcome([&] { return quarrow::findRow(rows, from, lastLine, text); });
    const auto plain = searchOutcome([&] { return testing::referenceFindRow(rows, from, lastLine, text); });
    if (fast != plain)
        return "findRow: " + fast + ", plain walk: " + plain;

    // The whole press: it stops at once only with nothing to examine, and
    // otherwise ends as the walk from SearchStart does.
    const bool nothingToExamine = from > lastLine || (from == lastLine && !rows.hasRow(from));
    std::string pressed;
    try {
        const SearchOutcome outcome = searchRows(rows, lastLine, from, text);
        switch (outcome.result) {
        case SearchResult::StoppedAtOnce:
            pressed = "at once";
            break;
        case SearchResult::Found:
            pressed = "row " + std::to_string(outcome.row);
            break;
        case SearchResult::NotFound:
            pressed = "none";
            break;
        }
    } catch (const Error& e) {
        pressed = e.what();
    }
    const std::string expected = nothingToExamine ? "at once" : plain;
    if (pressed != expected)
        return "search press: " + pressed + ", expected " + expected;
    return {};
}

}  // namespace quarrow::fuzz

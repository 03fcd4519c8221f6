// The fast search against the plain row-by-row rule on arbitrary rows.
//
// Input: byte 0 picks the first row examined, byte 1 LastLine, byte 2 the
// length of the search text, which follows; the rest is the rows, split at
// each line feed.

#include "messages.h"
#include "row_search.h"
#include "row_store.h"
#include "support/search_reference.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Runs one search and turns its answer into text: "row N", "none", or the thrown Error's message.
// A result and an error can then be compared as a single string.
template <typename Find>
std::string outcome(Find find)
{
    try {
        const auto found = find();
        return found ? "row " + std::to_string(*found) : "none";
    } catch (const quarrow::Error& e) {
        return e.what();
    }
}

// Aborts with the name of the comparison that failed, so the fuzzer keeps the input that caused
// it.
void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "disagreement: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // A signed byte taken modulo 8 truncates toward zero, so starts run from -7 to 7. For example,
    // 0xFB is -5 and stays -5.
    const std::int64_t from = static_cast<std::int8_t>(data[0]) % 8;
    // Any value from -128 to 127, including values below every row.
    const std::int64_t lastLine = static_cast<std::int8_t>(data[1]);
    // Capped at the bytes that follow. With 5 bytes in all and data[2] = 200, the text is 2 bytes
    // and no rows remain.
    const std::size_t textLength = std::min<std::size_t>(data[2], size - 3);
    const std::string_view text = input.substr(3, textLength);
    std::string_view rest = input.substr(3 + textLength);

    quarrow::RowStore rows;
    // A final line feed adds no empty row, but "a\n\nb" gives three rows: "a", "", "b".
    while (!rest.empty()) {
        const auto cut = rest.find('\n');
        rows.append(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }

    for (std::int64_t i = 0; i < rows.rowCount(); ++i)
        check(quarrow::rowContains(rows.row(i), text) == quarrow::testing::referenceContains(rows.row(i), text),
              "rowContains");

    // Both go through outcome, so the same error text on both sides counts as agreement.
    const auto fast = outcome([&] { return quarrow::findRow(rows, from, lastLine, text); });
    const auto plain = outcome([&] { return quarrow::testing::referenceFindRow(rows, from, lastLine, text); });
    check(fast == plain, "findRow");

    // The whole press: caption and SearchStart as the walk implies.
    std::int64_t searchStart = from;
    std::string caption;
    // searchStart is passed by reference and the setter records the last caption shown, so both
    // can be checked afterwards.
    const auto pressed = outcome([&] {
        return quarrow::search(rows, lastLine, searchStart, text, [&](std::string_view s) { caption = s; });
    });
    // With no rows left to walk, the search must report not found without moving searchStart.
    if (from >= lastLine) {
        check(pressed == "none" && caption == "not found" && searchStart == from, "early not found");
    } else {
        check(pressed == plain, "search result");
        // Checks that the text starts with "row ". After a find, the next search starts one past
        // it: "row 4" leaves searchStart at 5.
        if (plain.rfind("row ", 0) == 0)
            check(caption == "found/Search again" && searchStart == std::stoll(plain.substr(4)) + 1, "after a find");
        else if (plain == "none")
            check(caption == "not found" && searchStart == from, "after no find");
        else
            check(caption == "busy" && searchStart == from, "after an error");
    }
    return 0;
}

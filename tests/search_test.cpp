/*
 * Tests row search over a RowStore: rowContains on one row, findRow over a range of rows, and
 * searchRows pressed again and again as a window does. rowContains and findRow are checked against
 * the reference versions referenceContains and referenceFindRow, both on fixed cases and on 20000
 * random small stores. A missing row shows up as an Error whose "List index out of bounds" message
 * names the index.
 */
#include "base/messages.h"
#include "results/row_search.h"
#include "support/search_reference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quarrow {
namespace {

using testing::referenceContains;
using testing::referenceFindRow;

// Every row gets offset 0; search looks only at row text.
RowStore storeOf(const std::vector<std::string>& rows)
{
    RowStore store;
    for (const auto& r : rows)
        store.append(r, 0);
    return store;
}

// The outcome of findRow or its reference as one comparable text.
template <typename Find>
std::string outcome(Find find)
{
    // Turns a find into "row N", no find into "none" and an Error into its message, so both
    // functions' three kinds of result compare as text.
    try {
        const auto found = find();
        return found ? "row " + std::to_string(*found) : "none";
    } catch (const Error& e) {
        return e.what();
    }
}

TEST(SearchTest, RowContainsFollowsTheRule)
{
    struct Case {
        const char* row;
        const char* text;
        bool contains;
    };
    // Matching is case-sensitive and must find hits after a false start, as with "aab" in "aaab";
    // empty text matches any non-empty row but never an empty one.
    const Case cases[] = {
        {"aaa", "b", false},   {"bbb", "b", true},    {"abc", "b", true},     {"abc", "ABC", false},
        {"ABC", "abc", false}, {"abc", "abc", true},  {"abc", "abcd", false}, {"abc", "bcd", false},
        {"abc", "c", true},    {"abc", "bc", true},   {"aaab", "aab", true},  {"abab", "bab", true},
        {"aab", "ab", true},   {"", "", false},       {"", "a", false},       {"x", "", true},
        {" ", "", true},       {" ", " ", true},      {"a b", "a  b", false}, {"~!", "~!", true},
        {"xyz", "zx", false},  {"aaaa", "aaaa", true}, {"aaaa", "aaaaa", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(referenceContains(c.row, c.text), c.contains) << c.row << " / " << c.text;
        EXPECT_EQ(rowContains(c.row, c.text), c.contains) << c.row << " / " << c.text;
    }
}

// Rows lie back to back in the store, so a hit that runs from one row into
// the next must not count.
TEST(SearchTest, FindRowAgreesWithTheRowByRowWalk)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::int64_t from;
        std::int64_t lastLine;
        const char* text;
        const char* expected;
    };
    // Rows from `from` to lastLine are searched, and row `from` is examined even when it lies past
    // lastLine. Reaching a row the store lacks throws with that row's index unless a find comes
    // first, so a negative from gives index -1.
    const Case cases[] = {
        {"over a row end", {"ab", "cd"}, 0, 1, "bc", "none"},
        {"over an empty row", {"ab", "", "cd"}, 0, 2, "bc", "none"},
        {"after a false start", {"xab", "cab"}, 0, 1, "bca", "none"},
        {"false start then a find", {"ab", "cabc"}, 0, 1, "bc", "row 1"},
        {"at the end of the last row", {"aaa", "bbb", "xyz"}, 0, 2, "yz", "row 2"},
        {"at the start of a row", {"aaa", "bbb"}, 0, 1, "b", "row 1"},
        {"empty text skips empty rows", {"", "", "q"}, 0, 2, "", "row 2"},
        {"empty text on empty rows only", {"", ""}, 0, 1, "", "none"},
        {"stops at lastLine", {"a", "b", "c"}, 0, 1, "c", "none"},
        {"row from examined past lastLine", {"a", "b", "c"}, 2, 1, "c", "row 2"},
        {"begins at from", {"b", "a", "b"}, 1, 2, "b", "row 2"},
        {"missing from", {"a"}, 1, 3, "a", "List index out of bounds (1)"},
        {"empty store", {}, 0, 4, "a", "List index out of bounds (0)"},
        {"missing row after the held ones", {"a", "b"}, 0, 5, "z", "List index out of bounds (2)"},
        {"find before the missing rows", {"a", "b"}, 0, 5, "b", "row 1"},
        {"longer than every row", {"ab", "ab"}, 0, 1, "abab", "none"},
        {"negative from", {"a"}, -1, 0, "a", "List index out of bounds (-1)"},
    };
    for (const auto& c : cases) {
        const RowStore store = storeOf(c.rows);
        EXPECT_EQ(outcome([&] { return referenceFindRow(store, c.from, c.lastLine, c.text); }), c.expected)
            << c.name;
        EXPECT_EQ(outcome([&] { return findRow(store, c.from, c.lastLine, c.text); }), c.expected) << c.name;
    }
}

TEST(SearchTest, FindRowAgreesOnRandomSmallStores)
{
    // A fixed seed makes a failing round reproducible from the round number in the message.
    std::mt19937 random(20261216);
    // Uses only 'a' to 'c' so partial matches and false starts are common.
    const auto word = [&](std::size_t maxLength) {
        std::string s(random() % (maxLength + 1), 'a');
        for (auto& ch : s)
            ch = static_cast<char>('a' + random() % 3);
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::string> rows(random() % 6);
        for (auto& r : rows)
            r = word(5);
        const RowStore store = storeOf(rows);
        const auto from = static_cast<std::int64_t>(random() % 7);
        // lastLine runs from -1 to 6 and from from 0 to 6, while stores hold at most 5 rows, so
        // ranges that are empty, that start past lastLine and that run past the store all occur.
        const auto lastLine = static_cast<std::int64_t>(random() % 8) - 1;
        const std::string text = word(4);
        ASSERT_EQ(outcome([&] { return findRow(store, from, lastLine, text); }),
                  outcome([&] { return referenceFindRow(store, from, lastLine, text); }))
            << "round " << round << " text '" << text << "'";
    }
}

// Presses of "search" in order, each with its outcome. SearchStart moves to
// the row after a find, as the window's core does with the outcome.
TEST(SearchTest, PressesFollowTheSearchRules)
{
    struct Press {
        const char* text;
        SearchResult result;
        std::int64_t row;  // the row found, -1 otherwise
        const char* error;
    };
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::int64_t lastLine;
        std::int64_t searchStart;
        std::vector<Press> presses;
    };
    constexpr auto found = SearchResult::Found;
    constexpr auto notFound = SearchResult::NotFound;
    constexpr auto atOnce = SearchResult::StoppedAtOnce;
    // StoppedAtOnce comes back when SearchStart is past LastLine, when LastLine is -1, and for the
    // row-less stores with both values at 0 or 5. When LastLine points past the rows held, the
    // search throws the out-of-bounds message for the first missing row it reaches.
    const Case cases[] = {
        {"aaa bbb abc", {"aaa", "bbb", "abc", ""}, 3, 0,
         {{"b", found, 1, nullptr}, {"b", found, 2, nullptr}, {"b", notFound, -1, nullptr}}},
        {"case matters", {"abc", ""}, 1, 0, {{"ABC", notFound, -1, nullptr}}},
        {"empty text", {"", "", "x", ""}, 3, 0, {{"", found, 2, nullptr}}},
        {"nothing found", {"aaa", "bbb", "ccc"}, 2, 1, {{"a", notFound, -1, nullptr}}},
        {"find at LastLine", {"a", "b", "c"}, 2, 0, {{"c", found, 2, nullptr}}},
        {"one row, searched from it", {"hello world"}, 0, 0, {{"hello", found, 0, nullptr}, {"hello", atOnce, -1, nullptr}}},
        {"second find at LastLine", {"x", "needle", "needle"}, 2, 0,
         {{"needle", found, 1, nullptr}, {"needle", found, 2, nullptr}, {"needle", atOnce, -1, nullptr}}},
        {"SearchStart at LastLine, no row there", {}, 5, 5, {{"a", atOnce, -1, nullptr}}},
        {"SearchStart past LastLine", {"a", "b"}, 1, 2, {{"a", atOnce, -1, nullptr}}},
        {"before any scan", {}, 0, 0, {{"a", atOnce, -1, nullptr}, {"", atOnce, -1, nullptr}}},
        {"after reset", {}, 3, 0, {{"a", notFound, -1, "List index out of bounds (0)"}}},
        {"after reset past a find", {}, 3, 2, {{"a", notFound, -1, "List index out of bounds (2)"}}},
        {"LastLine past the rows", {"a", "b"}, 4, 0,
         {{"b", found, 1, nullptr}, {"b", notFound, -1, "List index out of bounds (2)"}}},
        {"LastLine -1", {"a"}, -1, 0, {{"a", atOnce, -1, nullptr}}},
    };
    for (const auto& c : cases) {
        const RowStore store = storeOf(c.rows);
        // SearchStart carries over from one press to the next, as the window keeps it.
        std::int64_t searchStart = c.searchStart;
        int step = 0;
        for (const auto& p : c.presses) {
            SCOPED_TRACE(std::string(c.name) + ", press " + std::to_string(++step));
            const std::int64_t before = searchStart;
            try {
                const SearchOutcome outcome = searchRows(store, c.lastLine, searchStart, p.text);
                EXPECT_EQ(p.error, nullptr);
                EXPECT_EQ(outcome.result, p.result);
                EXPECT_EQ(outcome.result == found ? outcome.row : -1, p.row);
                if (outcome.result == found)
                    searchStart = outcome.row + 1;
            } catch (const Error& e) {
                // Comparing with "" when no error was expected fails the test and shows the
                // unexpected message.
                EXPECT_STREQ(e.what(), p.error ? p.error : "");
            }
            // A press that finds nothing, or that throws, must leave SearchStart where it was.
            if (p.result != found) {
                EXPECT_EQ(searchStart, before);
            }
        }
    }
}

}  // namespace
}  // namespace quarrow

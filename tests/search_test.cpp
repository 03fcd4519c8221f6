#include "messages.h"
#include "row_search.h"
#include "support/search_reference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quarrow {
namespace {

using testing::referenceContains;
using testing::referenceFindRow;

RowStore storeOf(const std::vector<std::string>& rows)
{
    RowStore store;
    for (const auto& r : rows)
        store.append(r);
    return store;
}

// The outcome of findRow or its reference as one comparable text.
template <typename Find>
std::string outcome(Find find)
{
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
    std::mt19937 random(20261216);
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
        const auto lastLine = static_cast<std::int64_t>(random() % 8) - 1;
        const std::string text = word(4);
        ASSERT_EQ(outcome([&] { return findRow(store, from, lastLine, text); }),
                  outcome([&] { return referenceFindRow(store, from, lastLine, text); }))
            << "round " << round << " text '" << text << "'";
    }
}

// Presses of "search" (or "new search", text nullptr) in order, each with
// what it shows and leaves behind.
TEST(SearchTest, PressesShowCaptionsAndMoveSearchStart)
{
    struct Press {
        const char* text;  // nullptr: "new search"
        std::int64_t found;  // -1: nothing returned
        std::int64_t searchStartAfter;
        std::vector<std::string> captions;
        const char* error;
    };
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::int64_t lastLine;
        std::int64_t searchStart;
        std::vector<Press> presses;
    };
    const std::vector<std::string> found = {"busy", "found/Search again"};
    const std::vector<std::string> notFound = {"busy", "not found"};
    const std::vector<std::string> busy = {"busy"};
    const std::vector<std::string> again = {"search"};
    const Case cases[] = {
        {"aaa bbb abc", {"aaa", "bbb", "abc", ""}, 3, 0,
         {{"b", 1, 2, found, nullptr}, {"b", 2, 3, found, nullptr}, {"b", -1, 3, notFound, nullptr},
          {nullptr, -1, 0, again, nullptr}, {"b", 1, 2, found, nullptr}}},
        {"case matters", {"abc", ""}, 1, 0, {{"ABC", -1, 0, notFound, nullptr}}},
        {"empty text", {"", "", "x", ""}, 3, 0, {{"", 2, 3, found, nullptr}}},
        {"nothing found keeps SearchStart", {"aaa", "bbb", "ccc"}, 2, 1, {{"a", -1, 1, notFound, nullptr}}},
        {"find at LastLine", {"a", "b", "c"}, 2, 0, {{"c", 2, 3, found, nullptr}}},
        {"SearchStart at LastLine reads no row", {}, 5, 5, {{"a", -1, 5, notFound, nullptr}}},
        {"before any scan", {}, 0, 0, {{"a", -1, 0, notFound, nullptr}, {"", -1, 0, notFound, nullptr}}},
        {"after reset", {}, 3, 0, {{"a", -1, 0, busy, "List index out of bounds (0)"}}},
        {"after reset past a find", {}, 3, 2, {{"a", -1, 2, busy, "List index out of bounds (2)"}}},
        {"LastLine past the rows", {"a", "b"}, 4, 0,
         {{"b", 1, 2, found, nullptr}, {"b", -1, 2, busy, "List index out of bounds (2)"}}},
        {"LastLine -1", {"a"}, -1, 0, {{"a", -1, 0, notFound, nullptr}}},
    };
    for (const auto& c : cases) {
        const RowStore store = storeOf(c.rows);
        std::int64_t searchStart = c.searchStart;
        int step = 0;
        for (const auto& p : c.presses) {
            SCOPED_TRACE(std::string(c.name) + ", press " + std::to_string(++step));
            std::vector<std::string> shown;
            const CaptionSetter setCaption = [&](std::string_view s) { shown.emplace_back(s); };
            std::string error;
            std::int64_t result = -1;
            try {
                if (p.text == nullptr) {
                    newSearch(searchStart, setCaption);
                } else if (const auto row = search(store, c.lastLine, searchStart, p.text, setCaption)) {
                    result = *row;
                }
            } catch (const Error& e) {
                error = e.what();
            }
            EXPECT_EQ(result, p.found);
            EXPECT_EQ(searchStart, p.searchStartAfter);
            EXPECT_EQ(shown, p.captions);
            EXPECT_EQ(error, p.error ? p.error : "");
        }
    }
}

TEST(SearchTest, LineIndicatorText)
{
    EXPECT_EQ(captions::lineIndicator(0), "Line = 0");
    EXPECT_EQ(captions::lineIndicator(7), "Line = 7");
    EXPECT_EQ(captions::lineIndicator(-1), "Line = -1");
}

}  // namespace
}  // namespace quarrow

/*
 * Checks the text-to-int32 reader against a table. parseIntegerText yields an optional that is
 * empty for every rejected form, and readIntegerText throws Error with the text quoted as given.
 */
#include "base/integer_text.h"
#include "base/messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quarrow {
namespace {

struct IntegerCase {
    const char* text;
    std::optional<std::int32_t> value;
};

// Hex may be written with $, x or 0x and wraps into int32, so $FFFFFFFF is -1. More than eight hex
// digits are rejected even when the value fits, as with $000000001.
const IntegerCase kIntegerCases[] = {
    {"80", 80},
    {"0", 0},
    {"007", 7},
    {"   42", 42},
    {"+5", 5},
    {"-21", -21},
    {"2147483647", INT32_MAX},
    {"-2147483648", INT32_MIN},
    {"$10", 16},
    {"x1f", 31},
    {"X1F", 31},
    {"0x7FFFFFFF", INT32_MAX},
    {"0XfF", 255},
    {"$FFFFFFFF", -1},
    {"$80000000", INT32_MIN},
    {"-$10", -16},
    {"+0x10", 16},
    {"  -x1", -1},
    {"$00000001", 1},
    // Rejected forms.
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"abc", std::nullopt},
    {"80 ", std::nullopt},
    {"8 0", std::nullopt},
    {"\t80", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"+-1", std::nullopt},
    {"--1", std::nullopt},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"x", std::nullopt},
    {"$123456789", std::nullopt},
    {"$000000001", std::nullopt},
    {"$G", std::nullopt},
    {"0x1 ", std::nullopt},
    {"1.5", std::nullopt},
    {"1e3", std::nullopt},
    {"0b101", std::nullopt},
    {"$-1", std::nullopt},
    {"x+1", std::nullopt},
    {"h10", std::nullopt},
    {"10h", std::nullopt},
};

TEST(IntegerTextTest, Table)
{
    for (const auto& c : kIntegerCases)
        EXPECT_EQ(parseIntegerText(c.text), c.value) << "text '" << c.text << "'";
}

// The spaces of " 12 " are kept in the message, and "-0x1" shows a sign before a hex prefix is
// accepted.
TEST(IntegerTextTest, ReadThrowsTheMessageWithTheTextAsTyped)
{
    try {
        readIntegerText(" 12 ");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "' 12 ' is not a valid integer value");
    }
    EXPECT_EQ(readIntegerText("-0x1"), -1);
}

}  // namespace
}  // namespace quarrow

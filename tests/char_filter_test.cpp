/*
 * Checks CharFilter and symbolChecked against a plain model: letters and digits always pass, a
 * symbol passes only when its box is ticked, and the comma, control bytes and bytes of 128 or more
 * never pass.
 */
#include "base/char_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace quarrow {
namespace {

bool isLetterOrDigit(int b)
{
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// Every byte value against every single-box choice: a byte is kept exactly
// when it is a letter or digit, or it is the one ticked symbol.
TEST(CharFilterTest, EveryByteUnderEverySingleTickedBox)
{
    // Box -1 stands for no box ticked, so only letters and digits may pass.
    for (int box = -1; box < kSymbolCount; ++box) {
        SymbolSet ticked;
        if (box >= 0)
            ticked.set(static_cast<std::size_t>(box));
        const CharFilter filter(ticked);
        for (int b = 0; b < 256; ++b) {
            const bool expected =
                isLetterOrDigit(b) || (box >= 0 && b == static_cast<unsigned char>(kSymbolChars[static_cast<std::size_t>(box)]));
            EXPECT_EQ(filter.accepts(static_cast<std::uint8_t>(b)), expected)
                << "byte " << b << " box " << box + 1;
        }
    }
}

TEST(CharFilterTest, AllBoxesTickedStillDropCommaControlAndHighBytes)
{
    // Every box ticked, still refusing each of the listed bytes.
    const CharFilter filter{SymbolSet().set()};
    for (int b : {int{','}, int{'\t'}, int{'\r'}, int{'\n'}, 0, 127, 128, 200, 255})
        EXPECT_FALSE(filter.accepts(static_cast<std::uint8_t>(b))) << b;
    for (char c : kSymbolChars)
        EXPECT_TRUE(filter.accepts(static_cast<std::uint8_t>(c))) << c;
}

TEST(CharFilterTest, SymbolCheckedIsFalseForLettersAndDigits)
{
    const SymbolSet all = SymbolSet().set();
    EXPECT_FALSE(symbolChecked(all, 'a'));
    EXPECT_FALSE(symbolChecked(all, '7'));
    EXPECT_TRUE(symbolChecked(all, '-'));
    EXPECT_FALSE(symbolChecked(SymbolSet(), '-'));
}

TEST(CharFilterTest, SymbolTableOrderMatchesCheckBoxes)
{
    EXPECT_EQ(kSymbolChars[0], ' ');    // CheckBox1
    EXPECT_EQ(kSymbolChars[1], '.');    // CheckBox2
    EXPECT_EQ(kSymbolChars[13], '-');   // CheckBox14
    EXPECT_EQ(kSymbolChars[14], '_');   // CheckBox15
    EXPECT_EQ(kSymbolChars[31], '`');   // CheckBox32
    // The comma is not among the symbols, so no box can let it through.
    EXPECT_EQ(std::string(kSymbolChars.begin(), kSymbolChars.end()).find(','), std::string::npos);
}

}  // namespace
}  // namespace quarrow

#include "base/messages.h"
#include "stores/row_store.h"

#include <gtest/gtest.h>

#include <string>

namespace quarrow {
namespace {

TEST(RowStoreTest, KeepsRowsInOrderIncludingEmptyOnes)
{
    RowStore store;
    const std::string rows[] = {"abc", "", "x y", "", std::string(5000, 'w')};
    for (const auto& r : rows)
        store.append(r, 0);
    ASSERT_EQ(store.rowCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(store.row(i), rows[i]);
    EXPECT_TRUE(store.hasRow(4));
    EXPECT_FALSE(store.hasRow(5));
    EXPECT_FALSE(store.hasRow(-1));
}

TEST(RowStoreTest, BytesHoldTheRowsBackToBackAtTheirOffsets)
{
    RowStore store;
    EXPECT_EQ(store.bytes(), "");
    EXPECT_EQ(store.rowBegin(0), 0u);
    const std::string rows[] = {"abc", "", "de", ""};
    for (const auto& r : rows)
        store.append(r, 0);
    EXPECT_EQ(store.bytes(), "abcde");
    const std::uint64_t begins[] = {0, 3, 3, 5, 5};
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(store.rowBegin(i), begins[i]) << i;
}

TEST(RowStoreTest, ClearReleasesEverything)
{
    RowStore store;
    for (int i = 0; i < 10000; ++i)
        store.append("row", static_cast<std::uint64_t>(i) << 20);
    store.clear();
    EXPECT_EQ(store.rowCount(), 0);
    EXPECT_EQ(store.bytesHeld(), 0u);
    EXPECT_EQ(store.rowForOffset(0), -1);
    store.append("again", 7);
    EXPECT_EQ(store.row(0), "again");
    EXPECT_EQ(store.offset(0), 7u);
}

TEST(RowStoreTest, ManyRowsCostTheirBytesPlusAnEndAndAFileOffset)
{
    RowStore store;
    for (int i = 0; i < 1'000'000; ++i)
        store.append("0123456789", static_cast<std::uint64_t>(i) * 5000);  // past 4 GiB by the end
    EXPECT_EQ(store.row(999'999), "0123456789");
    EXPECT_EQ(store.offset(999'999), std::uint64_t{999'999} * 5000);
    // Growth in steps may hold up to twice what is used.
    EXPECT_GE(store.bytesHeld(), 1'000'000u * (10 + 4 + 4));
    EXPECT_LE(store.bytesHeld(), 2u * 1'000'000u * (10 + 4 + 4));
}

// Offsets are kept in two parts; these cross every place where the high
// part changes, including files past 4 GiB and rows sharing an offset.
TEST(RowStoreTest, OffsetsComeBackExactly)
{
    constexpr std::uint64_t k4G = std::uint64_t{1} << 32;
    const std::uint64_t offsets[] = {0,       0,           1,           k4G - 1,         k4G,     k4G,
                                     k4G + 1, 2 * k4G - 1, 5 * k4G + 7, 5 * k4G + 7,    UINT64_MAX - 1, UINT64_MAX};
    RowStore store;
    for (const std::uint64_t offset : offsets)
        store.append("r", offset);
    for (std::size_t i = 0; i < std::size(offsets); ++i)
        EXPECT_EQ(store.offset(static_cast<std::int64_t>(i)), offsets[i]) << i;
}

TEST(RowStoreTest, RowForOffsetFindsTheRowAnOffsetFallsIn)
{
    constexpr std::uint64_t k4G = std::uint64_t{1} << 32;
    RowStore store;
    EXPECT_EQ(store.rowForOffset(0), -1);
    for (const std::uint64_t offset : {std::uint64_t{10}, std::uint64_t{10}, std::uint64_t{20}, 2 * k4G, 2 * k4G + 5})
        store.append("r", offset);
    const struct {
        std::uint64_t offset;
        std::int64_t row;
    } cases[] = {
        {0, 0},            // before the first row
        {9, 0},            //
        {10, 0},           // rows with the same offset: the first of them
        {19, 0},           //
        {20, 2},           // exactly a row's offset
        {2 * k4G - 1, 2},  // just below a row past 4 GiB
        {2 * k4G, 3},      //
        {2 * k4G + 4, 3},  //
        {2 * k4G + 5, 4},  // the last row
        {UINT64_MAX, 4},   // past the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.rowForOffset(c.offset), c.row) << c.offset;
}

TEST(RowStoreTest, LimitsRefuseTheRowAndLeaveTheStoreAsItWas)
{
    struct Case {
        const char* name;
        std::int64_t rowLimit;
        std::uint64_t byteBudget;
    };
    const Case cases[] = {
        {"row limit", 3, UINT64_MAX},
        {"memory budget", RowStore::kDefaultRowLimit, 64 * 1024},
    };
    for (const auto& c : cases) {
        RowStore store;
        store.setRowLimit(c.rowLimit);
        store.setByteBudget(c.byteBudget);
        std::int64_t appended = 0;
        try {
            for (;; ++appended)
                store.append("0123456789abcdef", static_cast<std::uint64_t>(appended) << 28);
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Unable to insert a line") << c.name;
        }
        EXPECT_GT(appended, 0) << c.name;
        EXPECT_EQ(store.rowCount(), appended) << c.name;
        EXPECT_EQ(store.row(appended - 1), "0123456789abcdef") << c.name;
        EXPECT_EQ(store.offset(appended - 1), static_cast<std::uint64_t>(appended - 1) << 28) << c.name;
        EXPECT_LE(store.bytesHeld(), c.byteBudget) << c.name;
    }
}

}  // namespace
}  // namespace quarrow

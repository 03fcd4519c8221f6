#include "messages.h"
#include "row_store.h"

#include <gtest/gtest.h>

#include <string>

namespace quarrow {
namespace {

TEST(RowStoreTest, KeepsRowsInOrderIncludingEmptyOnes)
{
    RowStore store;
    const std::string rows[] = {"abc", "", "x y", "", std::string(5000, 'w')};
    for (const auto& r : rows)
        store.append(r);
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
        store.append(r);
    EXPECT_EQ(store.bytes(), "abcde");
    const std::uint64_t begins[] = {0, 3, 3, 5, 5};
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(store.rowBegin(i), begins[i]) << i;
}

TEST(RowStoreTest, ClearReleasesEverything)
{
    RowStore store;
    for (int i = 0; i < 10000; ++i)
        store.append("row");
    store.clear();
    EXPECT_EQ(store.rowCount(), 0);
    EXPECT_EQ(store.bytesHeld(), 0u);
    store.append("again");
    EXPECT_EQ(store.row(0), "again");
}

TEST(RowStoreTest, ManyRowsCostTheirBytesPlusAnOffset)
{
    RowStore store;
    for (int i = 0; i < 1'000'000; ++i)
        store.append("0123456789");
    EXPECT_EQ(store.row(999'999), "0123456789");
    // Doubling growth may hold up to twice what is used.
    EXPECT_LE(store.bytesHeld(), 2u * 1'000'000u * (10 + 8));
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
        {"memory budget", RowStore::kDefaultRowLimit, 4096},
    };
    for (const auto& c : cases) {
        RowStore store;
        store.setRowLimit(c.rowLimit);
        store.setByteBudget(c.byteBudget);
        std::int64_t appended = 0;
        try {
            for (;; ++appended)
                store.append("0123456789abcdef");
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Unable to insert a line") << c.name;
        }
        EXPECT_GT(appended, 0) << c.name;
        EXPECT_EQ(store.rowCount(), appended) << c.name;
        EXPECT_EQ(store.row(appended - 1), "0123456789abcdef") << c.name;
    }
}

}  // namespace
}  // namespace quarrow

#include "base/messages.h"
#include "stores/row_store.h"

#include <gtest/gtest.h>

#include <optional>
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

// Rows from inside a stream all begin at its file offset; their offset in the
// stream's output tells them apart, and orders them with the file's own rows.
TEST(RowStoreTest, RowsFromAStreamKeepTheirPlaceInItsOutput)
{
    constexpr std::uint64_t k4G = std::uint64_t{1} << 32;
    const auto file = [](std::uint64_t at) { return Origin{at, nullptr, 0}; };
    const auto gzip = [](std::uint64_t at, std::uint64_t decoded) { return Origin{at, "gzip", decoded}; };
    RowStore store;
    EXPECT_EQ(store.rowForPlace(0, 0), -1);
    for (const Origin& origin : {file(0), file(5), gzip(10, 0), gzip(10, 50), gzip(10, 50), gzip(10, k4G + 3), file(90),
                                 gzip(100, 7)})
        store.appendPlaced("r", origin);
    EXPECT_EQ(store.streamOffset(1), std::nullopt);
    EXPECT_EQ(store.streamOffset(3), 50u);
    EXPECT_EQ(store.streamOffset(5), k4G + 3);
    EXPECT_EQ(store.streamOffset(6), std::nullopt);
    EXPECT_EQ(store.offset(7), 100u);
    const struct {
        std::uint64_t offset;
        std::optional<std::uint64_t> inStream;
        std::int64_t row;
    } cases[] = {
        {7, std::nullopt, 1},     // the file's own byte
        {10, 0, 2},               // a stream's first byte
        {10, 49, 2},              //
        {10, 50, 3},              // rows beginning at the same place: the first of them
        {10, k4G + 2, 3},         //
        {10, UINT64_MAX, 5},      // past the stream's end
        {10, std::nullopt, 2},    // the stream's offset alone: its first row, as rowForOffset gives
        {50, 3, 5},               // a stream the rows do not know: the last row before it
        {100, 6, 6},              // before the stream's first row
        {100, 7, 7},              //
    };
    for (const auto& c : cases) {
        const std::int64_t row = c.inStream ? store.rowForPlace(c.offset, c.inStream) : store.rowForOffset(c.offset);
        EXPECT_EQ(row, c.row) << c.offset << "+" << c.inStream.value_or(0);
    }
}

// The column of offsets within streams begins with the first row from one:
// rows of the file's own bytes cost what they cost without it.
TEST(RowStoreTest, OnlyRowsFromStreamsPayForTheirPlace)
{
    RowStore plain;
    RowStore placed;
    RowStore inflated;
    for (int i = 0; i < 100'000; ++i) {
        plain.append("0123456789", static_cast<std::uint64_t>(i) * 20);
        placed.appendPlaced("0123456789", {static_cast<std::uint64_t>(i) * 20, nullptr, 0});
        inflated.appendPlaced("0123456789", {3, "zip", static_cast<std::uint64_t>(i) * 20});
    }
    EXPECT_EQ(placed.bytesHeld(), plain.bytesHeld());
    EXPECT_GE(inflated.bytesHeld(), 100'000u * (10 + 4 + 4 + 4));
    EXPECT_LE(inflated.bytesHeld() - plain.bytesHeld(), 2u * 100'000u * 4);
    EXPECT_EQ(inflated.streamOffset(99'999), 99'999u * 20);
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

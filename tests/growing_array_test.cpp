#include "stores/growing_array.h"
#include "stores/row_store.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <numeric>
#include <vector>

namespace quarrow {
namespace {

// The point of the array: it grows where it is, so earlier values are never
// copied and pointers into it stay good across growth.
TEST(GrowingArrayTest, GrowsInPlaceKeepingEveryValue)
{
    GrowingArray<std::uint32_t> values;
    ASSERT_TRUE(values.grow(1, Growth::Ample));
    const std::uint32_t* first = values.data();
    for (std::uint32_t i = 0; i < 3'000'000; ++i) {
        ASSERT_TRUE(values.grow(1, Growth::Ample));
        values.push(i * 7);
    }
    EXPECT_EQ(values.data(), first);
    EXPECT_EQ(values.size(), 3'000'000u);
    for (std::uint32_t i = 0; i < 3'000'000; i += 99'991)
        EXPECT_EQ(values[i], i * 7) << i;
    // Growth in steps never holds much more than is used.
    EXPECT_LE(values.bytesHeld(), 2u * 3'000'000u * sizeof(std::uint32_t));
    values.clear();
    EXPECT_EQ(values.size(), 0u);
    EXPECT_EQ(values.bytesHeld(), 0u);
}

// The address space set aside is the most it can ever hold: growth past it
// is refused and leaves the values as they were; an exact growth takes only
// whole pages.
TEST(GrowingArrayTest, RefusesGrowthPastItsSpaceUnchanged)
{
    const std::size_t page = address_space::pageSize();
    GrowingArray<char> bytes(4 * page);
    ASSERT_TRUE(bytes.grow(page + 1, Growth::Exact));
    EXPECT_EQ(bytes.bytesHeld(), 2 * page);
    const std::vector<char> fill(page + 1, 'q');
    bytes.append(fill.data(), fill.size());
    ASSERT_TRUE(bytes.grow(page, Growth::Ample));  // an ample growth takes what is left
    EXPECT_EQ(bytes.bytesHeld(), 4 * page);
    EXPECT_FALSE(bytes.grow(3 * page, Growth::Exact));
    EXPECT_EQ(bytes.size(), page + 1);
    EXPECT_EQ(bytes[page], 'q');
    EXPECT_EQ(bytes.growthFor(page, Growth::Exact), 0u);
}

std::uint64_t addressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceIsLarge = true;  // the sanitizer reserves terabytes
#else
constexpr bool kAddressSpaceIsLarge = false;
#endif

// Fills a store with a million rows under a limit on address space and
// exits 0 when they all came back.
[[noreturn]] void fillStoreUnderLimit(std::uint64_t spare)
{
    const rlim_t limit = addressSpaceInUse() + spare;
    const rlimit both{limit, limit};
    ::setrlimit(RLIMIT_AS, &both);
    RowStore store;
    const std::string row(100, 'r');
    for (int i = 0; i < 1'000'000; ++i)
        store.append(row, static_cast<std::uint64_t>(i) * 200);
    std::_Exit(store.row(999'999) == row && store.offset(999'999) == 999'999u * 200 ? 0 : 1);
}

// Under a limit on address space (ulimit -v) the store sets aside what it
// can get instead of refusing every row.
TEST(GrowingArrayTest, StoreWorksUnderAnAddressSpaceLimit)
{
    if (kAddressSpaceIsLarge)
        GTEST_SKIP() << "address space limits do not fit a sanitizer build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fillStoreUnderLimit(768u << 20), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quarrow

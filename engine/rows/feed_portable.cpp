// The fast path for any processor: bulk blocks with table lookups.
#include "rows/fast_feed_loop.h"

namespace quarrow::detail {
namespace {

// Gives feedFast the same block interface as the vector paths, but with scalar loops: each 64-byte
// block becomes one 64-bit mask, with bit i for byte i.
struct PortableBlocks {
    const std::array<std::uint8_t, 256>& table;

    std::uint64_t keptMask(const std::uint8_t* p) const
    {
        std::uint64_t mask = 0;
        // Ors each byte's keep-table entry in at bit i, one table lookup per byte.
        for (int i = 0; i < 64; ++i)
            mask |= std::uint64_t{table[p[i]]} << i;
        return mask;
    }

    static std::uint64_t spaceMask(const std::uint8_t* p)
    {
        std::uint64_t mask = 0;
        for (int i = 0; i < 64; ++i)
            mask |= std::uint64_t{p[i] == ' '} << i;
        return mask;
    }

    static void compact(const std::uint8_t* p, std::uint64_t mask, std::uint8_t* out)
    {
        // Each step clears the lowest set bit, so kept bytes come out in input order and only
        // popcount(mask) bytes are written: mask 0b1010 writes p[1], then p[3].
        for (; mask != 0; mask &= mask - 1)
            *out++ = p[std::countr_zero(mask)];
    }
};

}  // namespace

std::size_t feedPortable(RowBuilder& builder, const std::uint8_t* bytes, std::size_t n)
{
    // The blocks object holds only a reference to the filter's table, so nothing is copied per
    // call.
    return feedFast(builder, bytes, n, PortableBlocks{builder.filter().table()});
}

}  // namespace quarrow::detail

#pragma once
// The bulk loop shared by the fast paths. It handles 64 input bytes at a time
// from two bit masks and works out from them where a row ends, so single
// bytes reach the builder's per-byte rule only in the rare states where any
// byte can end a row or stop the scan. A Blocks type supplies, for 64 bytes
// at p: keptMask(p), spaceMask(p) (bit i for byte p[i]) and
// compact(p, mask, out), which writes the masked bytes to out in order and
// may write up to 64 bytes there. It may also supply nthSetBit(mask, n) when
// the processor has a faster way than the portable one below.

#include "rows/row_builder.h"

#include <bit>
#include <cstdint>

namespace quarrow::detail {

// The index of set bit number n (from zero) of mask; n below popcount(mask).
static inline unsigned nthSetBitPortable(std::uint64_t mask, unsigned n)
{
    unsigned index = 0;
    for (unsigned half = 32; half != 0; half /= 2) {
        const auto below = static_cast<unsigned>(std::popcount(mask & ((std::uint64_t{1} << half) - 1)));
        if (n >= below) {
            n -= below;
            mask >>= half;
            index += half;
        }
    }
    return index;
}

template <typename Blocks>
static inline unsigned nthSetBit(const Blocks& blocks, std::uint64_t mask, unsigned n)
{
    if constexpr (requires { blocks.nthSetBit(mask, n); })
        return blocks.nthSetBit(mask, n);
    else
        return nthSetBitPortable(mask, n);
}

// Bits at and above `bit` (a single set bit).
static inline std::uint64_t fromBit(std::uint64_t bit) { return ~(bit - 1); }

// Instantiated only with each path's own Blocks type, so the copies built for
// different instruction sets never merge at link time.
template <typename Blocks>
std::size_t feedFast(RowBuilder& builder, const std::uint8_t* bytes, std::size_t n,
                     const Blocks& blocks)
{
    constexpr std::size_t kBlock = 64;
    std::size_t pos = 0;
    while (pos + kBlock <= n) {
        const std::uint8_t* p = bytes + pos;
        if (builder.limitPassed())
            break;  // the next byte stops the scan; the per-byte rule below says so
        std::uint64_t kept = blocks.keptMask(p);
        const int count = std::popcount(kept);
        if (count <= builder.room()) {
            // No row can end in this block: take its kept bytes whole.
            if (kept != 0) {
                blocks.compact(p, kept, builder.tail(kBlock));
                builder.markStart(pos + static_cast<std::size_t>(std::countr_zero(kept)));
            }
            builder.grow(static_cast<std::size_t>(count));
            pos += kBlock;
            continue;
        }

        // A row may end in this block. Only kept bytes and spaces can end it
        // while droppedByteIsInert() holds: the length rule fires on kept
        // byte number roomBeforeCut() + 1, the space rule on the first space
        // at or after kept byte number room() + 1.
        std::uint64_t spaces = blocks.spaceMask(p);
        unsigned at = 0;  // bytes of the block already examined
        while (at < kBlock) {
            if (!builder.droppedByteIsInert()) {
                if (builder.examine(p[at], pos + at))
                    return pos + at + 1;
                ++at;
                kept &= ~(std::uint64_t{1} << (at - 1));
                spaces &= ~(std::uint64_t{1} << (at - 1));
                continue;
            }
            const auto left = static_cast<std::int64_t>(std::popcount(kept));
            const std::int64_t room = builder.room();
            const std::int64_t cut = builder.roomBeforeCut();
            std::uint64_t end = 0;
            if (left > cut)
                end = std::uint64_t{1} << nthSetBit(blocks, kept, static_cast<unsigned>(cut));
            std::uint64_t endingSpaces = 0;
            if (room < 0)
                endingSpaces = spaces;
            else if (left > room)
                endingSpaces = spaces & fromBit(std::uint64_t{1} << nthSetBit(blocks, kept, static_cast<unsigned>(room)));
            const std::uint64_t firstSpace = endingSpaces & (~endingSpaces + 1);
            if (firstSpace != 0 && (end == 0 || firstSpace < end))
                end = firstSpace;
            if (end == 0) {
                // The row goes on past this block.
                if (kept != 0) {
                    blocks.compact(p, kept, builder.tail(kBlock));
                    builder.markStart(pos + static_cast<std::size_t>(std::countr_zero(kept)));
                }
                builder.grow(static_cast<std::size_t>(left));
                break;
            }
            const std::uint64_t upToEnd = end | (end - 1);
            const std::uint64_t taken = kept & upToEnd;
            if (taken != 0) {
                blocks.compact(p, taken, builder.tail(kBlock));
                builder.markStart(pos + static_cast<std::size_t>(std::countr_zero(taken)));
            }
            builder.grow(static_cast<std::size_t>(std::popcount(taken)));
            at = static_cast<unsigned>(std::countr_zero(end)) + 1;
            if (builder.endRowHere(pos + at - 1))
                return pos + at;
            kept &= ~upToEnd;
            spaces &= ~upToEnd;
        }
        pos += kBlock;
    }
    for (; pos < n; ++pos) {
        if (builder.examine(bytes[pos], pos))
            return pos + 1;
    }
    return pos;
}

}  // namespace quarrow::detail

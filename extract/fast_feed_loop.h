#pragma once
// The bulk loop shared by the fast paths. It handles 64 input bytes at a time
// while no row can end in them, and hands single bytes to the builder's
// per-byte rule only near a row end. A Blocks type supplies, for 64 bytes at
// p: keptMask(p), spaceMask(p) (bit i for byte p[i]) and
// compact(p, mask, out), which writes the masked bytes to out in order.

#include "row_builder.h"

#include <bit>
#include <cstdint>

namespace quarrow::detail {

// The lowest `count` set bits of mask (count below popcount(mask)).
static inline std::uint64_t lowestSetBits(std::uint64_t mask, std::int64_t count)
{
    std::uint64_t rest = mask;
    for (std::int64_t i = 0; i < count; ++i)
        rest &= rest - 1;
    return mask ^ rest;
}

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
        if (!builder.limitPassed()) {
            const std::uint64_t kept = blocks.keptMask(p);
            const std::int64_t room = builder.room();
            if (room > 0) {
                const int count = std::popcount(kept);
                if (count <= room) {
                    if (kept != 0)
                        blocks.compact(p, kept, builder.tail(kBlock));
                    builder.grow(static_cast<std::size_t>(count));
                    pos += kBlock;
                    continue;
                }
                // Only the first `room` kept bytes are safe to take in bulk.
                const std::uint64_t safe = lowestSetBits(kept, room);
                blocks.compact(p, safe, builder.tail(kBlock));
                builder.grow(static_cast<std::size_t>(room));
                pos += static_cast<std::size_t>(64 - std::countl_zero(safe));
                continue;
            }
            if (builder.droppedByteIsInert()) {
                // Near a row end only kept bytes and spaces can change
                // anything: visit just those, until the row ends and bulk
                // work is possible again.
                std::uint64_t interesting = kept | blocks.spaceMask(p);
                const std::size_t blockStart = pos;
                pos += kBlock;
                while (interesting != 0) {
                    const std::size_t at = blockStart + static_cast<std::size_t>(std::countr_zero(interesting));
                    interesting &= interesting - 1;
                    if (builder.examine(bytes[at]))
                        return at + 1;
                    if (builder.room() > 0 || !builder.droppedByteIsInert()) {
                        pos = at + 1;
                        break;
                    }
                }
                continue;
            }
        }
        if (builder.examine(bytes[pos++]))
            return pos;
    }
    while (pos < n) {
        if (builder.examine(bytes[pos++]))
            return pos;
    }
    return pos;
}

}  // namespace quarrow::detail

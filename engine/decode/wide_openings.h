#pragma once
// The opening pairs of the stream formats' table as the wide stream-start
// finders test them, and the loop they share; for the finders' own files.
//
// Pairs that open a stream by their two bytes alone ("exact") are tested by
// nibble lookups, at a cost that does not grow with their number: bit i of
// firstLow[n] is set when exact pair i's first byte has low nibble n, and so
// on, so a position's first byte b and second byte c match pair i exactly
// when bit i is set in firstLow[b & 15] & firstHigh[b >> 4] &
// secondLow[c & 15] & secondHigh[c >> 4]. Up to eight such pairs.
//
// The masked tests are taken on 16-bit lanes: the finders load the bytes
// twice, at a position and one byte on, and swap the bytes of each lane, so
// lane k holds the pair at 2k (first byte high) or at 2k + 1. A lane passes
// when (pair & mask) == value and, with a divisor d (odd),
// pair * inverse(d) mod 2^16 <= 65535 / d, which holds exactly for the
// multiples of d. Up to two such tests.

#include "decode/stream_starts.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace quarrow::detail {

struct WideOpenings {
    static constexpr std::size_t kMaxExact = 8;
    static constexpr std::size_t kMaxMasked = 2;

    std::array<std::uint16_t, kMaxExact> exact{};
    std::size_t exactCount = 0;
    std::array<std::uint8_t, 16> firstLow{};
    std::array<std::uint8_t, 16> firstHigh{};
    std::array<std::uint8_t, 16> secondLow{};
    std::array<std::uint8_t, 16> secondHigh{};

    struct Masked {
        std::uint16_t mask;
        std::uint16_t value;
        std::uint16_t inverse;  // of the divisor, mod 2^16; 1 without one
        std::uint16_t bound;    // 65535 / divisor; 65535 without one
    };
    std::array<Masked, kMaxMasked> masked{};
    std::size_t maskedCount = 0;
};

// Built from the table once; a table past the limits above stops the program.
const WideOpenings& wideOpenings();

// Bit i of masks(at) is set when the pair at at[i] may open a stream; it
// reads kWidth + 1 bytes.
template <std::size_t kWidth, typename Masks>
std::size_t findStreamStartWide(const Masks& masks, const std::uint8_t* bytes, std::size_t from, std::size_t to,
                                std::size_t end)
{
    std::size_t p = from;
    for (; p + kWidth + 1 <= end && p + kWidth <= to; p += kWidth) {
        if (const auto hits = masks(bytes + p); hits != 0)
            return p + static_cast<std::size_t>(std::countr_zero(hits));
    }
    return findStreamStartReference(bytes, p, to, end);
}

}  // namespace quarrow::detail

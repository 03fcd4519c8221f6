#pragma once
// A set of bytes tested 32 at a time with AVX2, for the loops of every room
// built for that path: the row scan's kept bytes and the strings mode's
// accepted ones. Include it only inside an AVX2 target region
// (base/target_begin.h).
//
// Byte b is in the set when low[b & 15] & high[b >> 4] is non-zero: the low
// nibble table holds, for each low nibble, one bit per high nibble whose byte
// is in the set. Only bytes below 128 can be in it (eight high nibbles, eight
// bits), which holds for every set the engine tests this way.

#include <array>
#include <cstdint>

namespace quarrow::detail {

struct ByteClassAvx2 {
    __m256i low;
    __m256i high;

    // From a 256-entry table, non-zero for a byte in the set.
    static ByteClassAvx2 of(const std::array<std::uint8_t, 256>& table)
    {
        alignas(32) std::uint8_t low[32] = {};
        alignas(32) std::uint8_t high[32] = {};
        for (int b = 0; b < 128; ++b) {
            if (table[static_cast<std::size_t>(b)])
                low[b & 15] = static_cast<std::uint8_t>(low[b & 15] | (1u << (b >> 4)));
        }
        for (int h = 0; h < 8; ++h)
            high[h] = static_cast<std::uint8_t>(1u << h);
        for (int i = 0; i < 16; ++i) {
            low[i + 16] = low[i];
            high[i + 16] = high[i];
        }
        return {_mm256_load_si256(reinterpret_cast<const __m256i*>(low)),
                _mm256_load_si256(reinterpret_cast<const __m256i*>(high))};
    }

    // Bit i for p[i] in the set.
    std::uint32_t mask32(const std::uint8_t* p) const
    {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i lowNibble = _mm256_and_si256(v, _mm256_set1_epi8(0x0f));
        const __m256i highNibble = _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0f));
        const __m256i hits =
            _mm256_and_si256(_mm256_shuffle_epi8(low, lowNibble), _mm256_shuffle_epi8(high, highNibble));
        const __m256i misses = _mm256_cmpeq_epi8(hits, _mm256_setzero_si256());
        return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(misses));
    }

    std::uint64_t mask64(const std::uint8_t* p) const
    {
        return std::uint64_t{mask32(p)} | (std::uint64_t{mask32(p + 32)} << 32);
    }

    // Bit i for p[i] == value, whatever the set.
    static std::uint32_t equalMask32(const std::uint8_t* p, std::uint8_t value)
    {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i equal = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(value)));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(equal));
    }

    static std::uint64_t equalMask64(const std::uint8_t* p, std::uint8_t value)
    {
        return std::uint64_t{equalMask32(p, value)} | (std::uint64_t{equalMask32(p + 32, value)} << 32);
    }
};

}  // namespace quarrow::detail

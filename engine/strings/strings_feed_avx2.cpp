// The fast strings path for x86-64 processors with AVX2, built for AVX2 by
// function attributes like feed_avx2.cpp; dispatch calls it after a CPU check.
#include "strings/strings_tracks.h"

#if defined(__x86_64__) || defined(__i386__)

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,popcnt")
#endif

#include <immintrin.h>

#include "strings/strings_mask_loop.h"

namespace quarrow::detail {
namespace {

// Accepted-byte test by nibbles: byte b is accepted when
// low[b & 15] & high[b >> 4] is non-zero; no accepted byte is 128 or more.
struct Avx2StringBlocks {
    __m256i low;
    __m256i high;

    static Avx2StringBlocks make(const std::array<std::uint8_t, 256>& table)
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

    std::uint32_t accepted32(const std::uint8_t* p) const
    {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i lowNibble = _mm256_and_si256(v, _mm256_set1_epi8(0x0f));
        const __m256i highNibble = _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0f));
        const __m256i hits = _mm256_and_si256(_mm256_shuffle_epi8(low, lowNibble),
                                              _mm256_shuffle_epi8(high, highNibble));
        const __m256i misses = _mm256_cmpeq_epi8(hits, _mm256_setzero_si256());
        return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(misses));
    }

    std::uint64_t acceptedMask(const std::uint8_t* p) const
    {
        return std::uint64_t{accepted32(p)} | (std::uint64_t{accepted32(p + 32)} << 32);
    }

    static std::uint32_t zero32(const std::uint8_t* p)
    {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
    }

    static std::uint64_t zeroMask(const std::uint8_t* p)
    {
        return std::uint64_t{zero32(p)} | (std::uint64_t{zero32(p + 32)} << 32);
    }
};

}  // namespace

void stringsFeedAvx2(StringTracks& tracks, const std::uint8_t* bytes, std::size_t n)
{
    if (n < 64) {
        // Not one whole block: not worth building the nibble tables.
        stringsFeedReference(tracks, bytes, n);
        return;
    }
    stringsFeedFast(tracks, bytes, n, Avx2StringBlocks::make(tracks.accepted));
}

}  // namespace quarrow::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif

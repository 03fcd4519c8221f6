// The fast path for x86-64 processors with AVX2. Only this file is built for
// AVX2, by function attributes rather than a global flag, so the rest of the
// program still runs on any x86-64; dispatch calls it after a CPU check.
#include "rows/row_builder.h"

#include <array>
#include <bit>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,popcnt")
#endif

#include <immintrin.h>

#include "rows/fast_feed_loop.h"

namespace quarrow::detail {
namespace {

// For each 8-bit mask, the pshufb indices that gather the masked bytes of an
// 8-byte group to its front.
constexpr std::array<std::uint64_t, 256> makeCompactShuffles()
{
    std::array<std::uint64_t, 256> table{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        std::uint64_t indices = 0;
        int out = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if (mask & (1u << bit))
                indices |= std::uint64_t{bit} << (8 * out++);
        }
        table[mask] = indices;
    }
    return table;
}
constexpr auto kCompactShuffles = makeCompactShuffles();

// Kept-byte test by nibbles: byte b is kept when
// low[b & 15] & high[b >> 4] is non-zero. Bytes of 128 and up have a zero
// high entry, and no kept byte is one of them.
struct NibbleTables {
    __m256i low;
    __m256i high;
};

NibbleTables makeNibbleTables(const std::array<std::uint8_t, 256>& table)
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

struct Avx2Blocks {
    NibbleTables nibbles;

    std::uint32_t kept32(const std::uint8_t* p) const
    {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i lowNibble = _mm256_and_si256(v, _mm256_set1_epi8(0x0f));
        const __m256i highNibble = _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0f));
        const __m256i hits = _mm256_and_si256(_mm256_shuffle_epi8(nibbles.low, lowNibble),
                                              _mm256_shuffle_epi8(nibbles.high, highNibble));
        const __m256i misses = _mm256_cmpeq_epi8(hits, _mm256_setzero_si256());
        return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(misses));
    }

    std::uint64_t keptMask(const std::uint8_t* p) const
    {
        return std::uint64_t{kept32(p)} | (std::uint64_t{kept32(p + 32)} << 32);
    }

    static std::uint32_t spaces32(const std::uint8_t* p)
    {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' '))));
    }

    static std::uint64_t spaceMask(const std::uint8_t* p)
    {
        return std::uint64_t{spaces32(p)} | (std::uint64_t{spaces32(p + 32)} << 32);
    }

    static void compact(const std::uint8_t* p, std::uint64_t mask, std::uint8_t* out)
    {
        for (int group = 0; group < 8; ++group, p += 8, mask >>= 8) {
            const auto bits = static_cast<unsigned>(mask & 0xff);
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            const __m128i shuffle = _mm_cvtsi64_si128(static_cast<long long>(kCompactShuffles[bits]));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, shuffle));
            out += std::popcount(bits);
        }
    }
};

}  // namespace

std::size_t feedAvx2(RowBuilder& builder, const std::uint8_t* bytes, std::size_t n)
{
    const Avx2Blocks blocks{makeNibbleTables(builder.filter().table())};
    return feedFast(builder, bytes, n, blocks);
}

}  // namespace quarrow::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif

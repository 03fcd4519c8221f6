// GNU's -U runs on x86-64 processors with AVX2: the masks of the bulk loop
// by byte compares and a nibble lookup, built for AVX2 by function
// attributes like strings_feed_avx2.cpp; the finder calls it after a CPU check.
#include "strings/gnu_utf8_finder.h"

#if defined(__x86_64__) || defined(__i386__)

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,popcnt")
#endif

#include <immintrin.h>

#include "strings/gnu_utf8_loop.h"

namespace quarrow::detail {
namespace {

// Accepted ASCII by nibbles: byte b is accepted when low[b & 15] &
// high[b >> 4] is non-zero (high is zero for bytes of 128 and up).
struct Avx2Utf8Blocks {
    // Entry n has bit h set when byte (h << 4) | n is accepted ASCII; both 128-bit lanes hold the
    // same 16 entries.
    __m256i low;
    // Entry h is 1 << h for h below 8 and zero from 8 to 15, so bytes of 128 and up never match.
    __m256i high;

    explicit Avx2Utf8Blocks(const std::array<std::uint8_t, 256>& table)
    {
        alignas(32) std::uint8_t lowTable[32] = {};
        alignas(32) std::uint8_t highTable[32] = {};
        // Example: an accepted 'A' (0x41) sets bit 4 of lowTable[1], and highTable[4] is 0x10, so
        // the two lookups meet on that bit.
        for (int b = 0; b < 128; ++b) {
            if (table[static_cast<std::size_t>(b)])
                lowTable[b & 15] = static_cast<std::uint8_t>(lowTable[b & 15] | (1u << (b >> 4)));
        }
        for (int h = 0; h < 8; ++h)
            highTable[h] = static_cast<std::uint8_t>(1u << h);
        // _mm256_shuffle_epi8 looks up within each 128-bit lane, so the upper lane needs its own
        // copy.
        for (int i = 0; i < 16; ++i) {
            lowTable[i + 16] = lowTable[i];
            highTable[i + 16] = highTable[i];
        }
        low = _mm256_load_si256(reinterpret_cast<const __m256i*>(lowTable));
        high = _mm256_load_si256(reinterpret_cast<const __m256i*>(highTable));
    }

    // The cast to uint32_t keeps movemask's int from sign-extending into bits 32-63.
    static std::uint64_t bits(__m256i a, __m256i b)
    {
        return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(a))} |
               std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(b))} << 32;
    }

    __m256i acceptedBytes(__m256i v) const
    {
        const __m256i nibble = _mm256_set1_epi8(0x0f);
        // The 16-bit shift pulls the neighbouring byte's bits into the top nibble; the AND clears
        // them, and the clear top bit also keeps the shuffle from zeroing the byte.
        const __m256i hits = _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(v, nibble)),
                                              _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)));
        // Bytes with no hit compare equal to zero; flipping leaves 0xff on each accepted byte,
        // whose sign bit movemask reads.
        return _mm256_xor_si256(_mm256_cmpeq_epi8(hits, _mm256_setzero_si256()), _mm256_set1_epi8(-1));
    }

    static __m256i masked(__m256i v, int mask, int value)
    {
        return _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(mask))),
                                 _mm256_set1_epi8(static_cast<char>(value)));
    }

    Utf8BlockMasks masks(const std::uint8_t* p) const
    {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        Utf8BlockMasks m;
        m.accepted = bits(acceptedBytes(a), acceptedBytes(b));
        // Continuation bytes are 0x80-0xbf; leads are 0xc0-0xdf, 0xe0-0xef and 0xf0-0xff, the same
        // classes as the finder's classes_.
        m.continuation = bits(masked(a, 0xc0, 0x80), masked(b, 0xc0, 0x80));
        m.lead2 = bits(masked(a, 0xe0, 0xc0), masked(b, 0xe0, 0xc0));
        m.lead3 = bits(masked(a, 0xf0, 0xe0), masked(b, 0xf0, 0xe0));
        m.lead4 = bits(masked(a, 0xf0, 0xf0), masked(b, 0xf0, 0xf0));
        return m;
    }
};

}  // namespace

void gnuUtf8FeedAvx2(GnuUtf8Finder& finder, const std::uint8_t* bytes, std::size_t n, std::uint64_t position)
{
    finder.feedFast(bytes, n, position, Avx2Utf8Blocks(finder.accepted()));
}

}  // namespace quarrow::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif

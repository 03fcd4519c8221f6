// The AVX2 stream-start finder: 32 positions a step, built for AVX2 inside a
// target region; loopFor() calls it after a CPU check.
#include "decode/stream_starts.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)

#define QUARROW_TARGET QUARROW_AVX2_TARGET
#include "base/target_begin.h"

#include "decode/wide_openings.h"

namespace quarrow::detail {
namespace {

// A 16-byte table in each 128-bit lane, as the byte shuffle reads it.
__m256i twice(const std::array<std::uint8_t, 16>& table)
{
    // pshufb indexes only within each 128-bit lane, so each lane needs its own copy of the 16
    // entries.
    alignas(32) std::uint8_t lanes[32];
    for (std::size_t i = 0; i < 32; ++i)
        lanes[i] = table[i % 16];
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
}

struct Avx2Openings {
    __m256i firstLow;
    __m256i firstHigh;
    __m256i secondLow;
    __m256i secondHigh;
    __m256i mask[WideOpenings::kMaxMasked];
    __m256i value[WideOpenings::kMaxMasked];
    __m256i inverse[WideOpenings::kMaxMasked];
    __m256i bound[WideOpenings::kMaxMasked];
    std::size_t maskedCount;

    explicit Avx2Openings(const WideOpenings& o)
        : firstLow(twice(o.firstLow)), firstHigh(twice(o.firstHigh)), secondLow(twice(o.secondLow)),
          secondHigh(twice(o.secondHigh)), maskedCount(o.maskedCount)
    {
        for (std::size_t i = 0; i < maskedCount; ++i) {
            mask[i] = _mm256_set1_epi16(static_cast<short>(o.masked[i].mask));
            value[i] = _mm256_set1_epi16(static_cast<short>(o.masked[i].value));
            inverse[i] = _mm256_set1_epi16(static_cast<short>(o.masked[i].inverse));
            bound[i] = _mm256_set1_epi16(static_cast<short>(o.masked[i].bound));
        }
    }

    static __m256i lookUp(__m256i bytes, __m256i low, __m256i high)
    {
        const __m256i lowNibble = _mm256_and_si256(bytes, _mm256_set1_epi8(0x0f));
        // The 16-bit shift pulls the next byte's low bits into each byte's top nibble; masking
        // with 0x0f clears them, and it also keeps bit 7 clear, which would otherwise make the
        // shuffle return zero.
        const __m256i highNibble = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0f));
        return _mm256_and_si256(_mm256_shuffle_epi8(low, lowNibble), _mm256_shuffle_epi8(high, highNibble));
    }

    // Bit 2k of the answer for the pair at 2k in `raw`'s lanes.
    std::uint32_t maskedHits(__m256i raw) const
    {
        // Lane k holds b[2k] | b[2k+1] << 8 as loaded; swapping the halves puts the first byte
        // high, to match the table's mask and value.
        const __m256i pair = _mm256_or_si256(_mm256_slli_epi16(raw, 8), _mm256_srli_epi16(raw, 8));
        __m256i hit = _mm256_setzero_si256();
        for (std::size_t i = 0; i < maskedCount; ++i) {
            const __m256i masked = _mm256_cmpeq_epi16(_mm256_and_si256(pair, mask[i]), value[i]);
            const __m256i multiple = _mm256_cmpeq_epi16(
                _mm256_subs_epu16(_mm256_mullo_epi16(pair, inverse[i]), bound[i]), _mm256_setzero_si256());
            hit = _mm256_or_si256(hit, _mm256_and_si256(masked, multiple));
        }
        // The 0x55555555 mask keeps one of movemask's two bits per 16-bit lane, bit 2k for the
        // pair at 2k.
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(hit)) & 0x55555555u;
    }

    std::uint32_t operator()(const std::uint8_t* at) const
    {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        // Together the two loads read 33 bytes, which matches the kWidth + 1 bytes
        // findStreamStartWide leaves room for.
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
        // Byte k of `both` is nonzero when some exact pair's bit is set both for byte k as the
        // first byte and for byte k + 1 as the second.
        const __m256i both =
            _mm256_and_si256(lookUp(here, firstLow, firstHigh), lookUp(next, secondLow, secondHigh));
        // This compares with zero and inverts the result, giving bit k for each position k from 0
        // to 31, with the exact pairs needing no further masking.
        const auto exact = ~static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(both, _mm256_setzero_si256())));
        // Shifting maskedHits(next) by one moves pair 2k + 1 from bit 2k to bit 2k + 1, between
        // the even hits.
        return exact | maskedHits(here) | (maskedHits(next) << 1);
    }
};

}  // namespace

std::size_t findStreamStartAvx2(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::size_t end)
{
    // The broadcast constants are built on this finder's first call only, from the shared
    // wideOpenings().
    static const Avx2Openings openings(wideOpenings());
    return findStreamStartWide<32>(openings, bytes, from, to, end);
}

}  // namespace quarrow::detail

#include "base/target_end.h"

#endif

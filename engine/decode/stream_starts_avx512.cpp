// The AVX-512 stream-start finder: 64 positions a step with mask registers,
// built for AVX-512 inside a target region; loopFor() calls it after a CPU
// check. The finder runs over every byte of a file looked inside, so its cost
// is most of what looking inside adds to a file without compressed data.
#include "decode/stream_starts.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)

#define QUARROW_TARGET QUARROW_AVX512_TARGET
#include "base/target_begin.h"

#include "decode/wide_openings.h"

namespace quarrow::detail {
namespace {

// A 16-byte table in each 128-bit lane, as the byte shuffle reads it.
__m512i fourTimes(const std::array<std::uint8_t, 16>& table)
{
    alignas(64) std::uint8_t lanes[64];
    for (std::size_t i = 0; i < 64; ++i)
        lanes[i] = table[i % 16];
    return _mm512_load_si512(lanes);
}

struct Avx512Openings {
    __m512i firstLow;
    __m512i firstHigh;
    __m512i secondLow;
    __m512i secondHigh;
    __m512i mask[WideOpenings::kMaxMasked];
    __m512i value[WideOpenings::kMaxMasked];
    __m512i inverse[WideOpenings::kMaxMasked];
    __m512i bound[WideOpenings::kMaxMasked];
    std::size_t maskedCount;

    explicit Avx512Openings(const WideOpenings& o)
        : firstLow(fourTimes(o.firstLow)), firstHigh(fourTimes(o.firstHigh)), secondLow(fourTimes(o.secondLow)),
          secondHigh(fourTimes(o.secondHigh)), maskedCount(o.maskedCount)
    {
        for (std::size_t i = 0; i < maskedCount; ++i) {
            mask[i] = _mm512_set1_epi16(static_cast<short>(o.masked[i].mask));
            value[i] = _mm512_set1_epi16(static_cast<short>(o.masked[i].value));
            inverse[i] = _mm512_set1_epi16(static_cast<short>(o.masked[i].inverse));
            bound[i] = _mm512_set1_epi16(static_cast<short>(o.masked[i].bound));
        }
    }

    static __m512i lookUp(__m512i bytes, __m512i low, __m512i high)
    {
        const __m512i lowNibble = _mm512_and_si512(bytes, _mm512_set1_epi8(0x0f));
        const __m512i highNibble = _mm512_and_si512(_mm512_srli_epi16(bytes, 4), _mm512_set1_epi8(0x0f));
        return _mm512_and_si512(_mm512_shuffle_epi8(low, lowNibble), _mm512_shuffle_epi8(high, highNibble));
    }

    // Bit k of the answer for the pair in lane k of `raw`.
    __mmask32 maskedHits(__m512i raw) const
    {
        const __m512i pair = _mm512_or_si512(_mm512_slli_epi16(raw, 8), _mm512_srli_epi16(raw, 8));
        __mmask32 hit = 0;
        for (std::size_t i = 0; i < maskedCount; ++i) {
            const __mmask32 multiple = _mm512_cmple_epu16_mask(_mm512_mullo_epi16(pair, inverse[i]), bound[i]);
            hit |= _mm512_mask_cmpeq_epi16_mask(multiple, _mm512_and_si512(pair, mask[i]), value[i]);
        }
        return hit;
    }

    std::uint64_t operator()(const std::uint8_t* at) const
    {
        const __m512i here = _mm512_loadu_si512(at);
        const __m512i next = _mm512_loadu_si512(at + 1);
        const std::uint64_t exact =
            _mm512_test_epi8_mask(lookUp(here, firstLow, firstHigh), lookUp(next, secondLow, secondHigh));
        // Lane k of the first load holds the pair at 2k, of the second the pair at 2k + 1.
        return exact | _pdep_u64(maskedHits(here), 0x5555555555555555ull) |
               _pdep_u64(maskedHits(next), 0xaaaaaaaaaaaaaaaaull);
    }
};

}  // namespace

std::size_t findStreamStartAvx512(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::size_t end)
{
    static const Avx512Openings openings(wideOpenings());
    return findStreamStartWide<64>(openings, bytes, from, to, end);
}

}  // namespace quarrow::detail

#include "base/target_end.h"

#endif

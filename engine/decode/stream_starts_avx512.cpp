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

struct Avx512Openings {
    __m512i exact[WideOpenings::kMax];
    std::size_t exactCount;
    __m512i mask[WideOpenings::kMax];
    __m512i value[WideOpenings::kMax];
    __m512i inverse[WideOpenings::kMax];
    __m512i bound[WideOpenings::kMax];
    std::size_t maskedCount;

    explicit Avx512Openings(const WideOpenings& o) : exactCount(o.exactCount), maskedCount(o.maskedCount)
    {
        for (std::size_t i = 0; i < exactCount; ++i)
            exact[i] = _mm512_set1_epi16(static_cast<short>(o.exact[i]));
        for (std::size_t i = 0; i < maskedCount; ++i) {
            mask[i] = _mm512_set1_epi16(static_cast<short>(o.masked[i].mask));
            value[i] = _mm512_set1_epi16(static_cast<short>(o.masked[i].value));
            inverse[i] = _mm512_set1_epi16(static_cast<short>(o.masked[i].inverse));
            bound[i] = _mm512_set1_epi16(static_cast<short>(o.masked[i].bound));
        }
    }

    __mmask32 hits(__m512i raw) const
    {
        const __m512i pair = _mm512_or_si512(_mm512_slli_epi16(raw, 8), _mm512_srli_epi16(raw, 8));
        __mmask32 hit = 0;
        for (std::size_t i = 0; i < exactCount; ++i)
            hit |= _mm512_cmpeq_epi16_mask(pair, exact[i]);
        for (std::size_t i = 0; i < maskedCount; ++i) {
            const __mmask32 multiple = _mm512_cmple_epu16_mask(_mm512_mullo_epi16(pair, inverse[i]), bound[i]);
            hit |= _mm512_mask_cmpeq_epi16_mask(multiple, _mm512_and_si512(pair, mask[i]), value[i]);
        }
        return hit;
    }

    // Lane k of the first load holds the pair at 2k, of the second the pair at 2k + 1.
    std::uint64_t operator()(const std::uint8_t* at) const
    {
        const std::uint64_t even = hits(_mm512_loadu_si512(at));
        const std::uint64_t odd = hits(_mm512_loadu_si512(at + 1));
        return _pdep_u64(even, 0x5555555555555555ull) | _pdep_u64(odd, 0xaaaaaaaaaaaaaaaaull);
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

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

struct Avx2Openings {
    __m256i exact[WideOpenings::kMax];
    std::size_t exactCount;
    __m256i mask[WideOpenings::kMax];
    __m256i value[WideOpenings::kMax];
    __m256i inverse[WideOpenings::kMax];
    __m256i bound[WideOpenings::kMax];
    std::size_t maskedCount;

    explicit Avx2Openings(const WideOpenings& o) : exactCount(o.exactCount), maskedCount(o.maskedCount)
    {
        for (std::size_t i = 0; i < exactCount; ++i)
            exact[i] = _mm256_set1_epi16(static_cast<short>(o.exact[i]));
        for (std::size_t i = 0; i < maskedCount; ++i) {
            mask[i] = _mm256_set1_epi16(static_cast<short>(o.masked[i].mask));
            value[i] = _mm256_set1_epi16(static_cast<short>(o.masked[i].value));
            inverse[i] = _mm256_set1_epi16(static_cast<short>(o.masked[i].inverse));
            bound[i] = _mm256_set1_epi16(static_cast<short>(o.masked[i].bound));
        }
    }

    std::uint32_t hits(__m256i raw) const
    {
        const __m256i pair = _mm256_or_si256(_mm256_slli_epi16(raw, 8), _mm256_srli_epi16(raw, 8));
        __m256i hit = _mm256_setzero_si256();
        for (std::size_t i = 0; i < exactCount; ++i)
            hit = _mm256_or_si256(hit, _mm256_cmpeq_epi16(pair, exact[i]));
        for (std::size_t i = 0; i < maskedCount; ++i) {
            const __m256i masked = _mm256_cmpeq_epi16(_mm256_and_si256(pair, mask[i]), value[i]);
            const __m256i multiple = _mm256_cmpeq_epi16(
                _mm256_subs_epu16(_mm256_mullo_epi16(pair, inverse[i]), bound[i]), _mm256_setzero_si256());
            hit = _mm256_or_si256(hit, _mm256_and_si256(masked, multiple));
        }
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(hit)) & 0x55555555u;
    }

    std::uint32_t operator()(const std::uint8_t* at) const
    {
        const std::uint32_t even = hits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
        const std::uint32_t odd = hits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)));
        return even | (odd << 1);
    }
};

}  // namespace

std::size_t findStreamStartAvx2(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::size_t end)
{
    static const Avx2Openings openings(wideOpenings());
    return findStreamStartWide<32>(openings, bytes, from, to, end);
}

}  // namespace quarrow::detail

#include "base/target_end.h"

#endif

#include "decode/stream_starts.h"

#include "decode/stream_format.h"
#include "decode/wide_openings.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quarrow {

namespace detail {

#if defined(__x86_64__)
std::size_t findStreamStartAvx2(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::size_t end);
std::size_t findStreamStartAvx512(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::size_t end);
#endif

namespace {

// The multiplicative inverse of an odd number mod 2^16, by Newton's steps
// (each doubles the bits that are right; d itself is right in three).
constexpr std::uint16_t inverseOf(std::uint16_t d)
{
    std::uint32_t x = d;
    for (int i = 0; i < 4; ++i)
        x = (x * (2 - d * x)) & 0xffff;
    return static_cast<std::uint16_t>(x);
}
static_assert(static_cast<std::uint16_t>(inverseOf(31) * 31u) == 1);

WideOpenings makeWideOpenings()
{
    WideOpenings openings;
    for (const StreamFormat* format : streamFormats()) {
        const OpeningPair& o = format->opening;
        if (o.mask == 0xffff && o.divisor == 0) {
            openings.exact.at(openings.exactCount++) = o.value;
            continue;
        }
        const std::uint16_t divisor = o.divisor == 0 ? 1 : o.divisor;
        openings.masked.at(openings.maskedCount++) = {o.mask, o.value, inverseOf(divisor),
                                                      static_cast<std::uint16_t>(0xffff / divisor)};
    }
    return openings;
}

}  // namespace

const WideOpenings& wideOpenings()
{
    static const WideOpenings openings = makeWideOpenings();
    return openings;
}

#if defined(__x86_64__)
namespace {

// SSE2 is in every x86-64 processor, so this needs no target region: the
// portable path's finder there.
struct Sse2Openings {
    __m128i exact[WideOpenings::kMax];
    std::size_t exactCount;
    __m128i mask[WideOpenings::kMax];
    __m128i value[WideOpenings::kMax];
    __m128i inverse[WideOpenings::kMax];
    __m128i bound[WideOpenings::kMax];
    std::size_t maskedCount;

    explicit Sse2Openings(const WideOpenings& o) : exactCount(o.exactCount), maskedCount(o.maskedCount)
    {
        for (std::size_t i = 0; i < exactCount; ++i)
            exact[i] = _mm_set1_epi16(static_cast<short>(o.exact[i]));
        for (std::size_t i = 0; i < maskedCount; ++i) {
            mask[i] = _mm_set1_epi16(static_cast<short>(o.masked[i].mask));
            value[i] = _mm_set1_epi16(static_cast<short>(o.masked[i].value));
            inverse[i] = _mm_set1_epi16(static_cast<short>(o.masked[i].inverse));
            bound[i] = _mm_set1_epi16(static_cast<short>(o.masked[i].bound));
        }
    }

    unsigned hits(__m128i raw) const
    {
        const __m128i pair = _mm_or_si128(_mm_slli_epi16(raw, 8), _mm_srli_epi16(raw, 8));
        __m128i hit = _mm_setzero_si128();
        for (std::size_t i = 0; i < exactCount; ++i)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(pair, exact[i]));
        for (std::size_t i = 0; i < maskedCount; ++i) {
            const __m128i masked = _mm_cmpeq_epi16(_mm_and_si128(pair, mask[i]), value[i]);
            const __m128i multiple =
                _mm_cmpeq_epi16(_mm_subs_epu16(_mm_mullo_epi16(pair, inverse[i]), bound[i]), _mm_setzero_si128());
            hit = _mm_or_si128(hit, _mm_and_si128(masked, multiple));
        }
        return static_cast<unsigned>(_mm_movemask_epi8(hit)) & 0x5555u;
    }

    unsigned operator()(const std::uint8_t* at) const
    {
        const unsigned even = hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
        const unsigned odd = hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)));
        return even | (odd << 1);
    }
};

std::size_t findStreamStartSse2(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::size_t end)
{
    static const Sse2Openings openings(wideOpenings());
    return findStreamStartWide<16>(openings, bytes, from, to, end);
}

}  // namespace
#endif

// The finder for each path, from the slowest.
constexpr PathLoop<StreamStartFinder> kFinders[] = {
    {ScanPath::Reference, findStreamStartReference},
#if defined(__x86_64__)
    {ScanPath::Portable, findStreamStartSse2},
    {ScanPath::Avx2, findStreamStartAvx2},
    {ScanPath::Avx512, findStreamStartAvx512},
#endif
};

}  // namespace detail

std::size_t findStreamStartReference(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::size_t end)
{
    for (std::size_t p = from; p < to; ++p) {
        if (p + 1 < end && pairMayOpen(bytes + p))
            return p;
    }
    return to;
}

StreamStartFinder streamStartFinderFor(ScanPath path)
{
    return loopFor(path, detail::kFinders);
}

std::vector<PathLoop<StreamStartFinder>> supportedStreamStartFinders()
{
    return supportedLoops(detail::kFinders);
}

}  // namespace quarrow

/*
 * Builds, once, the data the wide stream-start finders read from the formats' table, and lists the
 * finder for each scan path. makeWideOpenings sorts each format's opening into either an exact
 * pair, spread as one bit over four nibble tables, or a masked test with its multiplicative
 * inverse and bound. wideOpenings caches that result in a function-local static, and each wide
 * finder builds its own vector constants from it on its first call. The reference finder tests one
 * position at a time through pairMayOpen and stops at the same positions the wide ones find.
 */
#include "decode/stream_starts.h"

#include "decode/stream_format.h"
#include "decode/wide_openings.h"

#include <cstdio>
#include <cstdlib>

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

// At compile time this checks that a divisor test is exact at the top of the 16-bit range: 31 *
// 2000 = 62000 passes, 62001 fails, and 0 counts as a multiple. A full-mask test must also reject
// a pair one away from its value.
static_assert(OpeningPair(0, 0, 31).matches(31 * 2000) && !OpeningPair(0, 0, 31).matches(31 * 2000 + 1) &&
              OpeningPair(0, 0, 31).matches(0) && !OpeningPair(0xffff, 0x1234).matches(0x1235));

// The wide finders' limits are far above what the table needs; a table past
// them is a mistake to catch at once, not to find by slow scans.
[[noreturn]] void tooMany(const char* what)
{
    std::fprintf(stderr, "quarrow: the stream formats' table has too many %s for the wide finders\n", what);
    // Aborting beats dropping the test: a pair left out would make the wide finders skip starts
    // that the reference finder reports.
    std::abort();
}

// Exact pair i sets bit i in four nibble tables. For example, value 0x4a7c as pair 2 ORs 4 into
// firstLow[0xa], firstHigh[0x4], secondLow[0xc] and secondHigh[0x7].
WideOpenings makeWideOpenings()
{
    WideOpenings openings;
    for (const StreamFormat* format : streamFormats()) {
        const OpeningPair& o = format->opening;
        // Only a full mask without a divisor counts as exact; a full mask with a divisor still
        // goes to the masked list.
        if (o.mask == 0xffff && o.divisor == 0) {
            if (openings.exactCount == WideOpenings::kMaxExact)
                tooMany("opening pairs");
            // With kMaxExact at 8, pair i's bit always fits in the tables' uint8_t entries.
            const auto bit = static_cast<std::uint8_t>(1u << openings.exactCount);
            const unsigned first = o.value >> 8;
            const unsigned second = o.value & 0xff;
            openings.firstLow[first & 15] |= bit;
            openings.firstHigh[first >> 4] |= bit;
            openings.secondLow[second & 15] |= bit;
            openings.secondHigh[second >> 4] |= bit;
            // The whole value is kept as well, for the SSE2 finder, which has no byte shuffle and
            // compares pairs directly.
            openings.exact[openings.exactCount++] = o.value;
            continue;
        }
        if (openings.maskedCount == WideOpenings::kMaxMasked)
            tooMany("masked opening tests");
        openings.masked[openings.maskedCount++] = {o.mask, o.value, o.inverse, o.bound};
    }
    return openings;
}

}  // namespace

const WideOpenings& wideOpenings()
{
    // This is built on the first call only, so a table that is too large aborts then, whichever
    // finder asks first.
    static const WideOpenings openings = makeWideOpenings();
    return openings;
}

#if defined(__x86_64__)
namespace {

// SSE2 is in every x86-64 processor, so this needs no target region: the
// portable path's finder there.
struct Sse2Openings {
    __m128i exact[WideOpenings::kMaxExact];
    std::size_t exactCount;
    __m128i mask[WideOpenings::kMaxMasked];
    __m128i value[WideOpenings::kMaxMasked];
    __m128i inverse[WideOpenings::kMaxMasked];
    __m128i bound[WideOpenings::kMaxMasked];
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

    // Without a byte shuffle, the exact pairs too are compared lane by lane.
    unsigned hits(__m128i raw) const
    {
        // Read little-endian, lane k holds b[2k] | b[2k+1] << 8; swapping the halves puts the
        // first byte high, as the table's values have it.
        const __m128i pair = _mm_or_si128(_mm_slli_epi16(raw, 8), _mm_srli_epi16(raw, 8));
        __m128i hit = _mm_setzero_si128();
        for (std::size_t i = 0; i < exactCount; ++i)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(pair, exact[i]));
        for (std::size_t i = 0; i < maskedCount; ++i) {
            const __m128i masked = _mm_cmpeq_epi16(_mm_and_si128(pair, mask[i]), value[i]);
            // The saturating subtract is zero exactly when pair * inverse <= bound. With divisor 3
            // (inverse 43691, bound 21845), pair 6 gives 2 and passes, while pair 7 gives 43693
            // and fails. Without a divisor, inverse 1 and bound 65535 always pass.
            const __m128i multiple =
                _mm_cmpeq_epi16(_mm_subs_epu16(_mm_mullo_epi16(pair, inverse[i]), bound[i]), _mm_setzero_si128());
            hit = _mm_or_si128(hit, _mm_and_si128(masked, multiple));
        }
        // movemask gives two bits per 16-bit lane; 0x5555 keeps bit 2k, one for the pair at 2k.
        return static_cast<unsigned>(_mm_movemask_epi8(hit)) & 0x5555u;
    }

    unsigned operator()(const std::uint8_t* at) const
    {
        const unsigned even = hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
        // The load one byte on holds the odd pairs; with the shift, pair 2k + 1 lands on bit 2k +
        // 1. Together the two loads read 17 bytes.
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
        // A position whose second byte would lie at or past end is never a start, so near the end
        // the loop can run through to `to`.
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

#include "decode/stream_candidates.h"

#include <array>
#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quarrow {
namespace {

// Bytes that can open a stream: 'P' (zip), 0x1f (gzip), a zlib CMF byte
// (method 8, window of at most 32 KiB), 0xfd (xz), 0x28 (zstd, and a zlib
// CMF too) and 'B' (bzip2).
constexpr std::array<bool, 256> kOpeningBytes = [] {
    std::array<bool, 256> table{};
    table['P'] = true;
    table[0x1f] = true;
    for (unsigned info = 0; info <= 7; ++info)
        table[(info << 4) | 8] = true;
    table[0xfd] = true;
    table['B'] = true;
    return table;
}();

// The pairs that open a stream by their bytes alone, besides zlib's.
constexpr unsigned kZipPair = 0x504b;
constexpr unsigned kGzipPair = 0x1f8b;
constexpr unsigned kXzPair = 0xfd37;
constexpr unsigned kZstdPair = 0x28b5;
constexpr unsigned kBzip2Pair = 0x425a;

}  // namespace

bool pairMayOpen(const std::uint8_t* p)
{
    const unsigned pair = (static_cast<unsigned>(p[0]) << 8) | p[1];
    return pair == kZipPair || pair == kGzipPair || pair == kXzPair || pair == kZstdPair || pair == kBzip2Pair ||
           ((pair & 0x8f20) == 0x0800 && pair % 31 == 0);
}

std::size_t nextCandidateScalar(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::size_t end)
{
    for (std::size_t p = from; p < to; ++p) {
        if (p + 1 < end && kOpeningBytes[bytes[p]] && pairMayOpen(bytes + p))
            return p;
    }
    return to;
}

#if defined(__x86_64__)
namespace {

constexpr short pairConstant(unsigned pair) { return static_cast<short>(pair); }

// The same test on many pairs at once. A pair, first byte high, is a multiple
// of 31 exactly when it times 31's inverse (mod 2^16) is at most 65535 / 31.
// Files without compressed data must cost little more than without the
// option, and random bytes would pass a one-byte test every few dozen bytes.
unsigned mask128(const std::uint8_t* at)
{
    const auto hits = [](__m128i raw) {
        const __m128i pair = _mm_or_si128(_mm_slli_epi16(raw, 8), _mm_srli_epi16(raw, 8));
        const __m128i multiple = _mm_cmpeq_epi16(
            _mm_subs_epu16(_mm_mullo_epi16(pair, _mm_set1_epi16(0x7bdf)), _mm_set1_epi16(2114)), _mm_setzero_si128());
        const __m128i zlib = _mm_and_si128(
            _mm_cmpeq_epi16(_mm_and_si128(pair, _mm_set1_epi16(static_cast<short>(0x8f20))), _mm_set1_epi16(0x0800)),
            multiple);
        const auto is = [pair](unsigned value) { return _mm_cmpeq_epi16(pair, _mm_set1_epi16(pairConstant(value))); };
        const __m128i other =
            _mm_or_si128(_mm_or_si128(_mm_or_si128(is(kZipPair), is(kGzipPair)), _mm_or_si128(is(kXzPair), is(kZstdPair))),
                         is(kBzip2Pair));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(zlib, other))) & 0x5555u;
    };
    const unsigned even = hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    const unsigned odd = hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)));
    return even | (odd << 1);
}

__attribute__((target("avx2"))) unsigned mask256(const std::uint8_t* at)
{
    const auto hits = [](__m256i raw) __attribute__((target("avx2"))) {
        const __m256i pair = _mm256_or_si256(_mm256_slli_epi16(raw, 8), _mm256_srli_epi16(raw, 8));
        const __m256i multiple = _mm256_cmpeq_epi16(
            _mm256_subs_epu16(_mm256_mullo_epi16(pair, _mm256_set1_epi16(0x7bdf)), _mm256_set1_epi16(2114)),
            _mm256_setzero_si256());
        const __m256i zlib = _mm256_and_si256(
            _mm256_cmpeq_epi16(_mm256_and_si256(pair, _mm256_set1_epi16(static_cast<short>(0x8f20))),
                               _mm256_set1_epi16(0x0800)),
            multiple);
        const auto is = [pair](unsigned value) __attribute__((target("avx2"))) {
            return _mm256_cmpeq_epi16(pair, _mm256_set1_epi16(pairConstant(value)));
        };
        const __m256i other = _mm256_or_si256(
            _mm256_or_si256(_mm256_or_si256(is(kZipPair), is(kGzipPair)), _mm256_or_si256(is(kXzPair), is(kZstdPair))),
            is(kBzip2Pair));
        return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(zlib, other))) & 0x55555555u;
    };
    const unsigned even = hits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
    const unsigned odd = hits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)));
    return even | (odd << 1);
}

// Sixty-four pairs a step, with mask registers: the filter runs over every
// byte of a file looked inside, so its cost is most of what the option adds
// to a file without compressed data.
__attribute__((target("avx512f,avx512bw,bmi2"))) std::uint64_t mask512(const std::uint8_t* at)
{
    const auto hits = [](__m512i raw) __attribute__((target("avx512f,avx512bw"))) {
        const __m512i pair = _mm512_or_si512(_mm512_slli_epi16(raw, 8), _mm512_srli_epi16(raw, 8));
        const __mmask32 multiple =
            _mm512_cmple_epu16_mask(_mm512_mullo_epi16(pair, _mm512_set1_epi16(0x7bdf)), _mm512_set1_epi16(2114));
        const __mmask32 zlib = _mm512_mask_cmpeq_epi16_mask(
            multiple, _mm512_and_si512(pair, _mm512_set1_epi16(static_cast<short>(0x8f20))), _mm512_set1_epi16(0x0800));
        const auto is = [pair](unsigned value) __attribute__((target("avx512f,avx512bw"))) {
            return _mm512_cmpeq_epi16_mask(pair, _mm512_set1_epi16(pairConstant(value)));
        };
        return static_cast<__mmask32>(zlib | is(kZipPair) | is(kGzipPair) | is(kXzPair) | is(kZstdPair) |
                                      is(kBzip2Pair));
    };
    // Lane k of the first load holds the pair at 2k, of the second the pair at 2k + 1.
    const std::uint64_t even = hits(_mm512_loadu_si512(at));
    const std::uint64_t odd = hits(_mm512_loadu_si512(at + 1));
    return _pdep_u64(even, 0x5555555555555555ull) | _pdep_u64(odd, 0xaaaaaaaaaaaaaaaaull);
}

// Bit i of Mask(at) is set when the pair at at[i] may open a stream.
template <auto Mask, std::size_t kWidth>
std::size_t nextCandidateWide(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::size_t end)
{
    std::size_t p = from;
    for (; p + kWidth + 1 <= end && p + kWidth <= to; p += kWidth) {
        if (const auto mask = Mask(bytes + p); mask != 0)
            return p + static_cast<std::size_t>(std::countr_zero(mask));
    }
    return nextCandidateScalar(bytes, p, to, end);
}

}  // namespace
#endif

std::vector<NamedCandidateFinder> supportedCandidateFinders()
{
    std::vector<NamedCandidateFinder> finders = {{"scalar", nextCandidateScalar}};
#if defined(__x86_64__)
    finders.push_back({"sse2", nextCandidateWide<mask128, 16>});
    if (__builtin_cpu_supports("avx2"))
        finders.push_back({"avx2", nextCandidateWide<mask256, 32>});
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi2"))
        finders.push_back({"avx512", nextCandidateWide<mask512, 64>});
#endif
    return finders;
}

// Chosen once, as the scan's own paths are.
const CandidateFinder nextCandidate = [] { return supportedCandidateFinders().back().find; }();

}  // namespace quarrow

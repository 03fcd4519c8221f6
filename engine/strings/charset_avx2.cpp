// The mask of the fast UTF-8 charset loop on x86-64 processors with AVX2,
// built for AVX2 by function attributes; the finder calls it after a CPU check.
#include "strings/charset_finder.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include <immintrin.h>

namespace quarrow::detail {
namespace {

std::uint64_t bits(__m256i a, __m256i b)
{
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(a))} |
           std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(b))} << 32;
}

// Printable ASCII (0x20 to 0x7e) or tab; signed compares, bytes of 0x80 and
// up being negative.
__m256i ascii(__m256i v)
{
    const __m256i printable =
        _mm256_andnot_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(0x7f)), _mm256_cmpgt_epi8(v, _mm256_set1_epi8(0x1f)));
    return _mm256_or_si256(printable, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\t')));
}

__m256i masked(__m256i v, int mask, int value)
{
    return _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(mask))),
                             _mm256_set1_epi8(static_cast<char>(value)));
}

}  // namespace

std::uint64_t utf8TextBytesAvx2(const std::uint8_t* p)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    return utf8TextBytes(bits(ascii(a), ascii(b)), bits(masked(a, 0xc0, 0x80), masked(b, 0xc0, 0x80)),
                         bits(masked(a, 0xe0, 0xc0), masked(b, 0xe0, 0xc0)),
                         bits(masked(a, 0xf0, 0xe0), masked(b, 0xf0, 0xe0)),
                         bits(masked(a, 0xf8, 0xf0), masked(b, 0xf8, 0xf0)), p);
}

}  // namespace quarrow::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif

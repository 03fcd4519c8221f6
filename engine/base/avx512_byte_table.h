#pragma once
// A table over the 256 byte values as four 64-byte vectors, 0xff where the
// table's entry is set: each half of the byte range is then one
// two-register byte permute away (the permute reads the low seven bits of
// each byte). Include it inside an AVX-512 target region
// (base/target_begin.h), after the standard headers.

#include <array>
#include <cstddef>
#include <cstdint>

namespace quarrow::detail {

struct Avx512ByteTable {
    __m512i low0;
    __m512i low1;
    __m512i high0;
    __m512i high1;

    explicit Avx512ByteTable(const std::array<std::uint8_t, 256>& table)
    {
        alignas(64) std::uint8_t bytes[256];
        for (std::size_t i = 0; i < 256; ++i)
            bytes[i] = table[i] ? 0xff : 0;
        low0 = _mm512_load_si512(bytes);
        low1 = _mm512_load_si512(bytes + 64);
        high0 = _mm512_load_si512(bytes + 128);
        high1 = _mm512_load_si512(bytes + 192);
    }

    // Bit i: the entry of byte p[i] is set; the byte's top bit picks the half.
    std::uint64_t setMask(const std::uint8_t* p) const
    {
        const __m512i v = _mm512_loadu_si512(p);
        const __m512i low = _mm512_permutex2var_epi8(low0, v, low1);
        const __m512i high = _mm512_permutex2var_epi8(high0, v, high1);
        const __m512i hits = _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
        return _mm512_test_epi8_mask(hits, hits);
    }
};

}  // namespace quarrow::detail

// GNU's -U runs on x86-64 processors with AVX-512 BW and VBMI: the five
// masks of a 64-byte block come straight out of mask registers, and the
// accepted ASCII is one two-register permute of a 128-byte table.
#include "strings/gnu_utf8_finder.h"

#include <array>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)

#define QUARROW_TARGET QUARROW_AVX512_TARGET
#include "base/target_begin.h"

#include "base/avx512_byte_table.h"
#include "strings/gnu_utf8_loop.h"

namespace quarrow::detail {
namespace {

// Accepted bytes below 128 sit in the table's low half.
struct Avx512Utf8Blocks : Avx512ByteTable {
    using Avx512ByteTable::Avx512ByteTable;

    static std::uint64_t masked(__m512i v, int mask, int value)
    {
        return _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, _mm512_set1_epi8(static_cast<char>(mask))),
                                      _mm512_set1_epi8(static_cast<char>(value)));
    }

    Utf8BlockMasks masks(const std::uint8_t* p) const
    {
        const __m512i v = _mm512_loadu_si512(p);
        const std::uint64_t highBytes = _mm512_movepi8_mask(v);
        Utf8BlockMasks m;
        // The permute reads the low seven bits only; bytes from 128 up are
        // never accepted ASCII.
        m.accepted = _mm512_test_epi8_mask(_mm512_permutex2var_epi8(low0, v, low1), _mm512_set1_epi8(-1)) & ~highBytes;
        if (highBytes == 0)
            return m;  // plain ASCII, as most of a program is
        m.continuation = masked(v, 0xc0, 0x80);
        m.lead2 = masked(v, 0xe0, 0xc0);
        m.lead3 = masked(v, 0xf0, 0xe0);
        m.lead4 = masked(v, 0xf0, 0xf0);
        return m;
    }
};

}  // namespace

void gnuUtf8FeedAvx512(GnuUtf8Finder& finder, const std::uint8_t* bytes, std::size_t n, std::uint64_t position)
{
    finder.feedFast(bytes, n, position, Avx512Utf8Blocks(finder.accepted()));
}

}  // namespace quarrow::detail

#include "base/target_end.h"

#endif

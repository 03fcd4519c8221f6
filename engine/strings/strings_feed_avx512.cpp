// The fast strings path for x86-64 processors with AVX-512 BW and VBMI: one
// 64-byte block per vector and its masks straight from the compare, built
// for them inside a target region; loopFor() calls it after a CPU check.
#include "strings/strings_tracks.h"

#include <array>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)

#define QUARROW_TARGET QUARROW_AVX512_TARGET
#include "base/target_begin.h"

#include "base/avx512_byte_table.h"
#include "strings/strings_mask_loop.h"

namespace quarrow::detail {
namespace {

// Every set but -e S's accepts bytes below 128 only: one permute, and the
// top bit rules the rest out.
struct Avx512AsciiBlocks {
    __m512i low0, low1;

    std::uint64_t acceptedMask(const std::uint8_t* p) const
    {
        const __m512i v = _mm512_loadu_si512(p);
        const __m512i hits = _mm512_permutex2var_epi8(low0, v, low1);
        return _mm512_test_epi8_mask(hits, hits) & ~_mm512_movepi8_mask(v);
    }

    static std::uint64_t zeroMask(const std::uint8_t* p)
    {
        const __m512i v = _mm512_loadu_si512(p);
        return _mm512_testn_epi8_mask(v, v);
    }
};

// -e S accepts bytes of 128 and up too: the top bit picks the table's half.
struct Avx512EightBitBlocks {
    const Avx512ByteTable& table;

    std::uint64_t acceptedMask(const std::uint8_t* p) const { return table.setMask(p); }

    static std::uint64_t zeroMask(const std::uint8_t* p) { return Avx512AsciiBlocks::zeroMask(p); }
};

struct Avx512Marks {
    static constexpr bool kActive = true;
    Avx512ByteTable table;

    std::uint64_t markedMask(const std::uint8_t* p) const { return table.setMask(p); }
};

template <typename Blocks>
void feedWithMarks(StringTracks& tracks, const std::uint8_t* bytes, std::size_t n, const Blocks& blocks)
{
    if (tracks.single && tracks.single->holding())
        stringsFeedFast(tracks, bytes, n, blocks, Avx512Marks{Avx512ByteTable(*tracks.single->holding())});
    else
        stringsFeedFast(tracks, bytes, n, blocks);
}

bool acceptsHighBytes(const std::array<std::uint8_t, 256>& table)
{
    for (std::size_t b = 128; b < 256; ++b) {
        if (table[b])
            return true;
    }
    return false;
}

}  // namespace

void stringsFeedAvx512(StringTracks& tracks, const std::uint8_t* bytes, std::size_t n)
{
    if (n < 64) {
        // Not one whole block: not worth loading the tables.
        stringsFeedReference(tracks, bytes, n);
        return;
    }
    const Avx512ByteTable table(tracks.accepted);
    if (acceptsHighBytes(tracks.accepted))
        feedWithMarks(tracks, bytes, n, Avx512EightBitBlocks{table});
    else
        feedWithMarks(tracks, bytes, n, Avx512AsciiBlocks{table.low0, table.low1});
}

}  // namespace quarrow::detail

#include "base/target_end.h"

#endif

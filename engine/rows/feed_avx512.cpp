// The fast path for x86-64 processors with AVX-512 BW, VBMI and VBMI2: one
// 64-byte block per vector, built for them inside a target region; loopFor()
// calls it after a CPU check.
#include "rows/row_builder.h"

#include <array>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)

#define QUARROW_TARGET QUARROW_AVX512_TARGET
#include "base/target_begin.h"

#include "base/avx512_byte_table.h"
#include "rows/fast_feed_loop.h"

namespace quarrow::detail {
namespace {

// The keep table, 0xff for a kept byte.
struct Avx512Blocks : Avx512ByteTable {
    using Avx512ByteTable::Avx512ByteTable;

    static __m512i load(const std::uint8_t* p) { return _mm512_loadu_si512(p); }

    std::uint64_t keptMask(const std::uint8_t* p) const { return setMask(p); }

    static std::uint64_t spaceMask(const std::uint8_t* p)
    {
        return _mm512_cmpeq_epi8_mask(load(p), _mm512_set1_epi8(' '));
    }

    static unsigned nthSetBit(std::uint64_t mask, unsigned n)
    {
        return static_cast<unsigned>(_tzcnt_u64(_pdep_u64(std::uint64_t{1} << n, mask)));
    }

    // A full 64-byte store: the builder keeps that much slack past the row.
    // Compressing in a register and storing it whole is far cheaper on some
    // processors than the compressing store to memory.
    static void compact(const std::uint8_t* p, std::uint64_t mask, std::uint8_t* out)
    {
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(mask, load(p)));
    }
};

}  // namespace

std::size_t feedAvx512(RowBuilder& builder, const std::uint8_t* bytes, std::size_t n)
{
    const Avx512Blocks blocks(builder.filter().table());
    return feedFast(builder, bytes, n, blocks);
}

}  // namespace quarrow::detail

#include "base/target_end.h"

#endif

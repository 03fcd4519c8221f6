// The fast path for x86-64 processors with AVX2, built for them inside a
// target region; loopFor() calls it after a CPU check.
#include "rows/row_builder.h"

#include <array>
#include <bit>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)

#define QUARROW_TARGET QUARROW_AVX2_TARGET
#include "base/target_begin.h"

#include "base/byte_class_avx2.h"
#include "rows/fast_feed_loop.h"

namespace quarrow::detail {
namespace {

// For each 8-bit mask, the pshufb indices that gather the masked bytes of an
// 8-byte group to its front.
constexpr std::array<std::uint64_t, 256> makeCompactShuffles()
{
    std::array<std::uint64_t, 256> table{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        std::uint64_t indices = 0;
        int out = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if (mask & (1u << bit))
                indices |= std::uint64_t{bit} << (8 * out++);
        }
        table[mask] = indices;
    }
    return table;
}
constexpr auto kCompactShuffles = makeCompactShuffles();

struct Avx2Blocks {
    ByteClassAvx2 kept;

    std::uint64_t keptMask(const std::uint8_t* p) const { return kept.mask64(p); }

    static std::uint64_t spaceMask(const std::uint8_t* p) { return ByteClassAvx2::equalMask64(p, ' '); }

    static void compact(const std::uint8_t* p, std::uint64_t mask, std::uint8_t* out)
    {
        for (int group = 0; group < 8; ++group, p += 8, mask >>= 8) {
            const auto bits = static_cast<unsigned>(mask & 0xff);
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            const __m128i shuffle = _mm_cvtsi64_si128(static_cast<long long>(kCompactShuffles[bits]));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, shuffle));
            out += std::popcount(bits);
        }
    }
};

}  // namespace

std::size_t feedAvx2(RowBuilder& builder, const std::uint8_t* bytes, std::size_t n)
{
    const Avx2Blocks blocks{ByteClassAvx2::of(builder.filter().table())};
    return feedFast(builder, bytes, n, blocks);
}

}  // namespace quarrow::detail

#include "base/target_end.h"

#endif

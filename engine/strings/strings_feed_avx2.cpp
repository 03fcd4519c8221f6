// The fast strings path for x86-64 processors with AVX2, built for them
// inside a target region; loopFor() calls it after a CPU check.
#include "strings/strings_tracks.h"

#include <array>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)

#define QUARROW_TARGET QUARROW_AVX2_TARGET
#include "base/target_begin.h"

#include "base/byte_class_avx2.h"
#include "strings/strings_mask_loop.h"

namespace quarrow::detail {
namespace {

struct Avx2StringBlocks {
    ByteClassAvx2 accepted;

    std::uint64_t acceptedMask(const std::uint8_t* p) const { return accepted.mask64(p); }

    static std::uint64_t zeroMask(const std::uint8_t* p) { return ByteClassAvx2::equalMask64(p, 0); }
};

// ByteClassAvx2 holds bytes below 128 only, which are all a run can hold
// here (the AVX2 path reads no -e S runs).
struct Avx2Marks {
    static constexpr bool kActive = true;
    ByteClassAvx2 marked;

    std::uint64_t markedMask(const std::uint8_t* p) const { return marked.mask64(p); }
};

}  // namespace

void stringsFeedAvx2(StringTracks& tracks, const std::uint8_t* bytes, std::size_t n)
{
    if (n < 64) {
        // Not one whole block: not worth building the nibble tables.
        stringsFeedReference(tracks, bytes, n);
        return;
    }
    const Avx2StringBlocks blocks{ByteClassAvx2::of(tracks.accepted)};
    if (tracks.single && tracks.single->holding())
        stringsFeedFast(tracks, bytes, n, blocks, Avx2Marks{ByteClassAvx2::of(*tracks.single->holding())});
    else
        stringsFeedFast(tracks, bytes, n, blocks);
}

}  // namespace quarrow::detail

#include "base/target_end.h"

#endif

// The fast strings path for any processor: bulk blocks with table lookups.
#include "strings/strings_mask_loop.h"

namespace quarrow::detail {
namespace {

// Scalar masks for the shared bulk loop; p must point at 64 readable bytes.
struct PortableStringBlocks {
    const std::array<std::uint8_t, 256>& table;

    // Each table entry must be 0 or 1: it is shifted in as bit i as it stands.
    std::uint64_t acceptedMask(const std::uint8_t* p) const
    {
        std::uint64_t mask = 0;
        for (int i = 0; i < 64; ++i)
            mask |= std::uint64_t{table[p[i]]} << i;
        return mask;
    }

    static std::uint64_t zeroMask(const std::uint8_t* p)
    {
        std::uint64_t mask = 0;
        for (int i = 0; i < 64; ++i)
            mask |= std::uint64_t{p[i] == 0} << i;
        return mask;
    }
};

}  // namespace

// Passes no Marks, so a single-byte track with runsHolding looks through each run itself; inputs
// under 64 bytes reach the reference loop inside stringsFeedFast.
void stringsFeedPortable(StringTracks& tracks, const std::uint8_t* bytes, std::size_t n)
{
    stringsFeedFast(tracks, bytes, n, PortableStringBlocks{tracks.accepted});
}

}  // namespace quarrow::detail

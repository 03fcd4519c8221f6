#pragma once
// The bulk loop of GNU's -U runs, shared by the portable and the AVX2 path.
// For 64 bytes at a time a Blocks type gives five masks (accepted ASCII,
// continuation bytes, leads of two, three and four bytes); with the three
// bytes after the block that is enough to tell every whole sequence, so the
// runs are walked with bit operations and copied in one piece, as in
// strings_mask_loop.h. A sequence under way when a feed starts, and the
// bytes too close to a feed's end to see three bytes on, go through the
// plain loop.

#include "strings/gnu_utf8_finder.h"
#include "strings/strings_mask_loop.h"

#include <algorithm>
#include <bit>

namespace quarrow::detail {

struct Utf8BlockMasks {
    std::uint64_t accepted = 0;
    std::uint64_t continuation = 0;
    std::uint64_t lead2 = 0, lead3 = 0, lead4 = 0;
};

namespace gnu_utf8 {

inline bool isContinuation(std::uint8_t b)
{
    return (b & 0xc0) == 0x80;
}

inline int sequenceLength(std::uint8_t lead)
{
    return lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
}

}  // namespace gnu_utf8

// The run ends at block byte e: a run that was reported and is ended by a
// broken sequence marks where the bytes are examined afresh.
inline void GnuUtf8Finder::closeAt(const std::uint8_t* p, int e, std::uint64_t validLeads, std::uint64_t at)
{
    const bool reported = track_.length() >= track_.minLength();
    track_.close();
    const std::uint8_t lead = p[e];
    if (!reported || lead < 0xc0 || ((validLeads >> e) & 1))
        return;
    const int need = gnu_utf8::sequenceLength(lead);
    int q = e + 1;
    while (q < e + need && gnu_utf8::isContinuation(p[q]))
        ++q;
    cutAt_ = at + static_cast<std::uint64_t>(q);
}

template <typename Blocks>
void GnuUtf8Finder::fastBlock(const std::uint8_t* p, std::uint64_t at, const Blocks& blocks)
{
    const Utf8BlockMasks m = blocks.masks(p);
    const std::uint64_t next = std::uint64_t{gnu_utf8::isContinuation(p[64])} |
                               std::uint64_t{gnu_utf8::isContinuation(p[65])} << 1 |
                               std::uint64_t{gnu_utf8::isContinuation(p[66])} << 2;
    // Bit i of cK: byte i + K is a continuation byte.
    const std::uint64_t c1 = (m.continuation >> 1) | (next << 63);
    const std::uint64_t c2 = (m.continuation >> 2) | (next << 62);
    const std::uint64_t c3 = (m.continuation >> 3) | (next << 61);
    const std::uint64_t v2 = m.lead2 & c1;
    const std::uint64_t v3 = m.lead3 & c1 & c2;
    const std::uint64_t v4 = m.lead4 & c1 & c2 & c3;
    const std::uint64_t valid = v2 | v3 | v4;

    std::uint64_t starts = m.accepted;  // bytes where a character starts
    std::uint64_t graphic = m.accepted;  // bytes that belong to a character
    int spill = 0;  // bytes of the next block the last sequence takes
    if (sequencesAreText_) {
        starts |= valid;
        graphic = starts | (valid << 1) | ((v3 | v4) << 2) | (v4 << 3);
        if (skip_ != 0)
            graphic |= ~fromBit(skip_);
        spill = std::max({static_cast<int>(v2 >> 63), static_cast<int>(v3 >> 63) * 2,
                          static_cast<int>((v3 >> 62) & 1), static_cast<int>(v4 >> 63) * 3,
                          static_cast<int>((v4 >> 62) & 1) * 2, static_cast<int>((v4 >> 61) & 1)});
    }

    // Runs of fewer bytes than the minimum hold fewer characters too.
    graphic = longRunsOnly(graphic, ~std::uint64_t{0}, 1, track_.minLength(), track_.open() || skip_ != 0);

    const auto append = [&](int from, int to, int extra) {
        const std::uint64_t characters =
            static_cast<std::uint64_t>(std::popcount(starts & fromBit(from) & ~fromBit(to)));
        const auto count = static_cast<std::size_t>(to - from + extra);
        if (track_.appendBytes(p + from, count, characters))
            return;
        // The piece is full within these bytes: a character at a time.
        for (std::size_t j = static_cast<std::size_t>(from); j < static_cast<std::size_t>(from) + count;) {
            const int length = gnu_utf8::sequenceLength(p[j]);
            if (length == 1)
                track_.appendChar(p[j], at + j);
            else
                track_.appendSequence(p + j, static_cast<std::size_t>(length), at + j);
            j += static_cast<std::size_t>(length);
        }
    };

    int k = skip_;  // the bytes before were taken with their sequence
    skip_ = 0;
    while (k < 64) {
        if (!track_.open()) {
            const std::uint64_t go = graphic & fromBit(k);
            if (go == 0)
                return;
            const int s = std::countr_zero(go);
            const std::uint64_t stop = ~graphic & fromBit(s);
            const int e = stop != 0 ? std::countr_zero(stop) : 64;
            // A run that starts and ends in this block: skipped unseen when short.
            if (e < 64 &&
                static_cast<std::uint64_t>(std::popcount(starts & fromBit(s) & ~fromBit(e))) < track_.minLength()) {
                k = e + 1;
                continue;
            }
            track_.openAt(at + static_cast<std::uint64_t>(s));
            k = s;
        }
        const std::uint64_t stop = ~graphic & fromBit(k);
        const int e = stop != 0 ? std::countr_zero(stop) : 64;
        if (e == 64) {
            append(k, 64, spill);
            skip_ = spill;
            return;
        }
        if (e > k)
            append(k, e, 0);
        closeAt(p, e, valid, at);
        k = e + 1;
    }
}

template <typename Blocks>
void GnuUtf8Finder::feedFast(const std::uint8_t* bytes, std::size_t n, std::uint64_t position, const Blocks& blocks)
{
    std::size_t i = 0;
    for (; i < n && pendingNeed_ != 0; ++i)
        continueSequence(bytes[i], position + i);
    if (pendingNeed_ == 0) {
        // Whole blocks with three more bytes in reach.
        skip_ = 0;
        for (; i + 64 + 3 <= n; i += 64)
            fastBlock(bytes + i, position + i, blocks);
        i += static_cast<std::size_t>(skip_);
        skip_ = 0;
    }
    for (; i < n; ++i) {
        if (pendingNeed_ != 0)
            continueSequence(bytes[i], position + i);
        else
            examine(bytes[i], position + i);
    }
    track_.keepBorrowed();
}

}  // namespace quarrow::detail

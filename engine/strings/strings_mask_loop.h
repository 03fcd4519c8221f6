#pragma once
// The bulk loop shared by the fast strings paths. For each 64 input bytes a
// Blocks type supplies acceptedMask(p) and zeroMask(p) (bit i for p[i]); the
// runs of every track are then walked with bit operations, so a block
// without any character costs a few instructions, and the characters of a
// run are copied in one piece. Bytes after the last whole block go through
// the reference loop.

#include "strings/strings_tracks.h"

#include <bit>
#include <cstdint>

namespace quarrow::detail {

enum class TrackKind { Le, Be };

// The bytes of a block that the single-byte track's runs must hold one of
// (StringTrack::keepOnlyRunsHolding), when a path has a quick way to tell
// them: bit i for p[i]. NoMarks leaves the track to look through each run.
struct NoMarks {
    static constexpr bool kActive = false;
    static std::uint64_t markedMask(const std::uint8_t*) { return 0; }
};

// Bits at or above bit k.
static inline std::uint64_t fromBit(int k)
{
    return k >= 64 ? 0 : ~std::uint64_t{0} << k;
}

// Clears the units of runs shorter than minLength that lie wholly inside the
// block, so that binary data full of short runs costs no walk at all. A unit
// is kept when it is in a window of minLength characters; the run reaching the
// block's end and, while a run is open, the one at its start may go on
// outside the block and are always kept.
[[gnu::always_inline]] static inline std::uint64_t longRunsOnly(std::uint64_t graphic, std::uint64_t lanes, int stride,
                                         std::uint64_t minLength, bool open)
{
    if (minLength <= 1 || minLength * static_cast<std::uint64_t>(stride) > 64 || graphic == 0)
        return graphic;
    const int n = static_cast<int>(minLength);
    // Bit i of windows: units i, i + stride, ... (n of them) are all characters.
    std::uint64_t windows = graphic;
    int length = 1;
    for (; 2 * length <= n; length *= 2)
        windows &= windows >> (length * stride);
    if (length < n)
        windows &= windows >> ((n - length) * stride);
    // Every unit some window covers.
    std::uint64_t covered = windows;
    length = 1;
    for (; 2 * length <= n; length *= 2)
        covered |= covered << (length * stride);
    if (length < n)
        covered |= covered << ((n - length) * stride);
    std::uint64_t kept = covered & graphic;
    const std::uint64_t gaps = ~graphic & lanes;
    if (gaps == 0)
        return graphic;
    kept |= graphic & fromBit(64 - std::countl_zero(gaps));  // the run at the end
    if (open)
        kept |= graphic & ~fromBit(std::countr_zero(gaps));  // the run going on from before
    return kept;
}

// Walks the units of one UTF-16 track in a block. Bit k of `graphic` tells
// whether the unit examined at block byte k (the unit of bytes k - 1 and k)
// is a character; `lanes` holds the bits that belong to this track, every
// second one.
template <TrackKind Kind>
[[gnu::always_inline]] static inline void walkTrack(StringTrack& track, std::uint64_t graphic, std::uint64_t lanes,
                             const std::uint8_t* p, std::uint8_t previous, std::uint64_t blockStart)
{
    constexpr int kStride = 2;
    constexpr int kBack = 1;  // unit start relative to bit
    // The character a unit carries: the LE low byte (the unit's first byte,
    // which for bit 0 is the previous block's last), or the BE low byte (its
    // second byte).
    const auto charAt = [&](int k) -> std::uint8_t {
        if constexpr (Kind == TrackKind::Le)
            return k == 0 ? previous : p[k - 1];
        else
            return p[k];
    };
    const auto append = [&](std::uint64_t units) {
        for (; units != 0; units &= units - 1) {
            const int k = std::countr_zero(units);
            track.appendChar(charAt(k), blockStart + static_cast<std::uint64_t>(k) - kBack);
        }
    };

    graphic &= lanes;
    if (graphic == 0 && !track.open())
        return;
    graphic = longRunsOnly(graphic, lanes, kStride, track.minLength(), track.open());
    std::uint64_t rest = lanes;
    while (rest != 0) {
        if (track.open()) {
            const std::uint64_t stop = ~graphic & rest;
            if (stop == 0) {
                append(rest);
                return;
            }
            const int e = std::countr_zero(stop);
            append(rest & ~fromBit(e));
            track.close();
            rest &= fromBit(e + 1);
            continue;
        }
        const std::uint64_t go = graphic & rest;
        if (go == 0)
            return;
        const int s = std::countr_zero(go);
        rest &= fromBit(s);
        const std::uint64_t stop = ~graphic & rest;
        if (stop != 0) {
            // A run that starts and ends in this block: skip it unseen when short.
            const int e = std::countr_zero(stop);
            const int units = (e - s + kStride - 1) / kStride;
            if (static_cast<std::uint64_t>(units) < track.minLength()) {
                rest &= fromBit(e + 1);
                continue;
            }
        }
        track.openAt(blockStart + static_cast<std::uint64_t>(s) - kBack);
    }
}

// Bit i: bytes i to i + minLength - 1 are all characters of the block.
[[gnu::always_inline]] static inline std::uint64_t windowStarts(std::uint64_t graphic, std::uint64_t minLength)
{
    // The usual minimums without a loop: two windows of a length a, the
    // second starting n - a later, cover a window of any n from a to 2a.
    if (minLength <= 16) {
        if (minLength <= 1)
            return graphic;
        const std::uint64_t w2 = graphic & graphic >> 1;
        if (minLength <= 4)
            return w2 & w2 >> (minLength - 2);
        const std::uint64_t w4 = w2 & w2 >> 2;
        if (minLength <= 8)
            return w4 & w4 >> (minLength - 4);
        const std::uint64_t w8 = w4 & w4 >> 4;
        return w8 & w8 >> (minLength - 8);
    }
    if (minLength > 64)
        return 0;
    const int n = static_cast<int>(minLength);
    std::uint64_t windows = graphic;
    int length = 1;
    for (; 2 * length <= n; length *= 2)
        windows &= windows >> length;
    if (length < n)
        windows &= windows >> (n - length);
    return windows;
}

// The single-byte track in a block, `graphic` holding bit k for an accepted
// p[k]. Most runs of programs and data lie wholly inside one block: each goes
// to the receiver as it stands, without opening the track for it, and the
// runs too short to report are never visited: only the starts of windows of
// minLength characters that follow a non-character are.
template <bool Marked>
[[gnu::always_inline]] static inline void walkSingle(StringTrack& track, std::uint64_t graphic, std::uint64_t marked,
                                                      const std::uint8_t* p, std::uint64_t blockStart)
{
    if (track.open()) {
        const std::uint64_t stop = ~graphic;
        if (stop == 0) {
            track.appendRange(p, 64);
            return;
        }
        const int e = std::countr_zero(stop);
        if (e > 0)
            track.appendRange(p, static_cast<std::size_t>(e));
        track.close();
        graphic &= fromBit(e + 1);
    }
    if (graphic == 0)
        return;
    // The run reaching the block's end, long or short, may go on in the next.
    const bool toEnd = (graphic >> 63) != 0;
    const int tail = toEnd ? 64 - std::countl_zero(~graphic) : 64;
    std::uint64_t starts = windowStarts(graphic, track.minLength()) & ~(graphic << 1) & ~fromBit(tail);
    for (; starts != 0; starts &= starts - 1) {
        const int s = std::countr_zero(starts);
        const int e = std::countr_zero(~graphic & fromBit(s));
        if constexpr (Marked) {
            // Bits s to e - 1 are the run's.
            if ((marked & fromBit(s) & ~fromBit(e)) == 0)
                continue;
            track.reportHolding(p + s, static_cast<std::size_t>(e - s), blockStart + static_cast<std::uint64_t>(s));
        } else {
            track.report(p + s, static_cast<std::size_t>(e - s), blockStart + static_cast<std::uint64_t>(s));
        }
    }
    if (toEnd) {
        track.openAt(blockStart + static_cast<std::uint64_t>(tail));
        track.appendRange(p + tail, static_cast<std::size_t>(64 - tail));
    }
}

// The blocks of one feed. Without UTF-16 tracks the loop is a copy of its
// own: the single-byte walk then keeps its masks and tables in registers
// instead of spilling them around the UTF-16 walks' code.
template <bool Utf16, typename Blocks, typename Marks>
[[gnu::always_inline]] inline std::size_t feedBlocks(StringTracks& t, const std::uint8_t* bytes, std::size_t n,
                                                     const Blocks& blocks, const Marks& marks)
{
    constexpr std::uint64_t kEven = 0x5555555555555555ull;
    constexpr std::uint64_t kOdd = ~kEven;
    std::size_t pos = 0;
    for (; pos + 64 <= n; pos += 64) {
        const std::uint8_t* p = bytes + pos;
        const std::uint64_t at = t.position + pos;
        const std::uint64_t accepted = blocks.acceptedMask(p);
        if (t.single)
            walkSingle<Marks::kActive>(*t.single, accepted, Marks::kActive ? marks.markedMask(p) : 0, p, at);
        if constexpr (Utf16) {
            const std::uint64_t zero = blocks.zeroMask(p);
            const std::uint64_t acceptedBefore = t.hasPrevious ? t.accepted[t.previous] : 0;
            const std::uint64_t zeroBefore = t.hasPrevious && t.previous == 0 ? 1 : 0;
            // Bit k: the unit of bytes k-1 and k is a character. Without a
            // byte before the first, the unit at bit 0 is none.
            const std::uint64_t le = ((accepted << 1) | acceptedBefore) & zero;
            const std::uint64_t be = ((zero << 1) | zeroBefore) & accepted;
            // Units examined at even bits start at odd offsets when the
            // block starts at an even one, and the other way round.
            const int evenBitsParity = static_cast<int>((at + 1) & 1);
            if (t.le[0]) {
                walkTrack<TrackKind::Le>(*t.le[evenBitsParity], le, kEven, p, t.previous, at);
                walkTrack<TrackKind::Le>(*t.le[evenBitsParity ^ 1], le, kOdd, p, t.previous, at);
            }
            if (t.be[0]) {
                walkTrack<TrackKind::Be>(*t.be[evenBitsParity], be, kEven, p, t.previous, at);
                walkTrack<TrackKind::Be>(*t.be[evenBitsParity ^ 1], be, kOdd, p, t.previous, at);
            }
        }
        if constexpr (Utf16) {
            t.previous = p[63];
            t.hasPrevious = true;
        }
    }
    if (pos != 0) {
        t.previous = bytes[pos - 1];
        t.hasPrevious = true;
    }
    return pos;
}

// Instantiated only with each path's own Blocks type, so the copies built for
// different instruction sets never merge at link time.
// Marks must be NoMarks unless the single-byte track keeps only the runs
// holding the bytes it marks.
template <typename Blocks, typename Marks = NoMarks>
void stringsFeedFast(StringTracks& t, const std::uint8_t* bytes, std::size_t n, const Blocks& blocks,
                     const Marks& marks = {})
{
    const std::size_t pos = t.le[0] || t.be[0] ? feedBlocks<true>(t, bytes, n, blocks, marks)
                                               : feedBlocks<false>(t, bytes, n, blocks, marks);
    t.position += pos;
    stringsFeedReference(t, bytes + pos, n - pos);
    if (t.single)
        t.single->keepBorrowed();
}

}  // namespace quarrow::detail

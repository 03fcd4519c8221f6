#pragma once
// Where a compressed stream may start: each pair of bytes tested against the
// opening pairs of the stream formats' table (pairMayOpen), cheap enough that
// a file without compressed data costs little more to look at. Each path has
// its finder: the reference one tests one position at a time and is the one
// the others must agree with; the portable one (SSE2, which every x86-64
// processor has) tests 16 positions at once, the AVX2 one 32, the AVX-512 one
// 64. All of them read the table, so a new format changes none of them.

#include "base/cpu_path.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarrow {

// The first position in [from, to) whose pair may open a stream, or `to`;
// bytes up to `end` may be read.
using StreamStartFinder = std::size_t (*)(const std::uint8_t* bytes, std::size_t from, std::size_t to,
                                          std::size_t end);

std::size_t findStreamStartReference(const std::uint8_t* bytes, std::size_t from, std::size_t to,
                                     std::size_t end);

// The finder for `path`, as loopFor() picks it.
StreamStartFinder streamStartFinderFor(ScanPath path);

// Every finder this processor runs, from the slowest.
std::vector<PathLoop<StreamStartFinder>> supportedStreamStartFinders();

}  // namespace quarrow

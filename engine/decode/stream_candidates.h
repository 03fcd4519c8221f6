#pragma once
// Where a compressed stream may start: a test on each pair of bytes, cheap
// enough that a file without compressed data costs little more to look at.
// The scalar finder is the reference; the wide ones judge 16 or 32
// positions at once and must agree with it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarrow {

// Whether the pair of bytes at p may open a stream: "PK" (zip), 1f 8b (gzip),
// a zlib header (method 8, no preset dictionary, the pair a multiple of 31),
// fd 37 (xz), 28 b5 (zstd) or "BZ" (bzip2).
bool pairMayOpen(const std::uint8_t* p);

// The first position in [from, to) whose pair may open a stream, or `to`;
// bytes up to `end` may be read.
using CandidateFinder = std::size_t (*)(const std::uint8_t* bytes, std::size_t from, std::size_t to,
                                        std::size_t end);

std::size_t nextCandidateScalar(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::size_t end);

// The fastest finder this CPU runs, chosen once.
extern const CandidateFinder nextCandidate;

struct NamedCandidateFinder {
    const char* name;
    CandidateFinder find;
};

// Every finder this CPU runs, the scalar one first.
std::vector<NamedCandidateFinder> supportedCandidateFinders();

}  // namespace quarrow

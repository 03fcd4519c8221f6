#pragma once
// The one place that chooses which inner loops run. A path names a set of
// processor instructions; each room of the engine (the row scan, the strings
// mode, the stream-start finders) lists its loop for every path it has, and
// runs the one loopFor() picks for the path chosen here. The choice is made
// once: the fastest path this processor runs, or the one QUARROW_SCAN_PATH
// names.

#include <cstddef>
#include <vector>

namespace quarrow {

// From the slowest. Reference is the plain per-byte loop every other must
// agree with; Portable runs on any processor; Avx2 and Avx512 need the
// instructions below.
enum class ScanPath { Reference, Portable, Avx2, Avx512 };

inline constexpr ScanPath kScanPaths[] = {ScanPath::Reference, ScanPath::Portable, ScanPath::Avx2, ScanPath::Avx512};

// "reference", "portable", "avx2" or "avx512".
const char* scanPathName(ScanPath path);

// Whether this processor has every instruction of the path's target below.
bool scanPathSupported(ScanPath path);

// The fastest supported path, chosen once. QUARROW_SCAN_PATH=reference,
// portable, avx2 or avx512 forces one; a name that is not a path, or a path
// this processor cannot run, stops the program with a message, so that a
// forced path never silently tests another.
ScanPath defaultScanPath();

// What the loops of each path are built for, by function attributes inside a
// target region (base/target_begin.h); scanPathSupported() checks the same
// instructions.
#define QUARROW_AVX2_TARGET "avx2,bmi,popcnt"
#define QUARROW_AVX512_TARGET "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt"

// One room's loop for one path.
template <typename Loop>
struct PathLoop {
    ScanPath path;
    Loop loop;
};

// The loop a room runs for `path`: the one listed for the fastest path at or
// below it that this processor runs, so a room without a loop of its own for
// a path runs its next slower one. `loops` are listed from the slowest and
// start with ScanPath::Reference.
template <typename Loop, std::size_t N>
Loop loopFor(ScanPath path, const PathLoop<Loop> (&loops)[N])
{
    Loop chosen = loops[0].loop;
    for (const PathLoop<Loop>& entry : loops) {
        if (static_cast<int>(entry.path) <= static_cast<int>(path) && scanPathSupported(entry.path))
            chosen = entry.loop;
    }
    return chosen;
}

// Every loop of a room this processor runs, from the slowest: what the tests
// compare and the benchmarks time.
template <typename Loop, std::size_t N>
std::vector<PathLoop<Loop>> supportedLoops(const PathLoop<Loop> (&loops)[N])
{
    std::vector<PathLoop<Loop>> supported;
    for (const PathLoop<Loop>& entry : loops) {
        if (scanPathSupported(entry.path))
            supported.push_back(entry);
    }
    return supported;
}

}  // namespace quarrow

/*
 * Builds a sorted list of extents that do not overlap, from a file-system walk's overlapping
 * claims, and answers offset lookups by binary search over it. build ranks every claim and sweeps
 * the claims' edges in offset order, keeping the open claims in a heap. It paints each piece
 * between edges with the best open claim, fills uncovered stretches with Unknown extents, and
 * merges neighbours that continue one another. Paths are stored once in one string with start
 * offsets, and volumes in a small table; extents refer to both by index. A default-built map
 * answers every offset with an empty place.
 */
#include "fsmap/extent_map.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace quarrow {
namespace {

// Within a layer: which state's claim on a byte wins.
int stateRank(FsState state)
{
    switch (state) {
    case FsState::Allocated:
        return 5;
    case FsState::Metadata:
        return 4;
    case FsState::Slack:
        return 3;
    case FsState::Deleted:
        return 2;
    case FsState::Unallocated:
        return 1;
    case FsState::Unknown:
        return 0;
    }
    // Reached only for a value outside the listed states, which then ranks with Unknown.
    return 0;
}

}  // namespace

ExtentMap ExtentMap::build(const WalkResult& walk)
{
    ExtentMap map;
    // Maps a walk volume's index to its slot in volumes_; past 65535 slots the index stays kNone,
    // since Extent::volume is 16 bits and kNone marks no volume.
    std::vector<std::uint32_t> volumeIndex(walk.volumes.size(), kNone);
    for (std::size_t v = 0; v < walk.volumes.size() && map.volumes_.size() < kNone; ++v) {
        volumeIndex[v] = static_cast<std::uint32_t>(map.volumes_.size());
        map.volumes_.push_back({walk.volumes[v].number, walk.volumes[v].start});
    }

    // The claims, best first. Every volume's whole range is a claim of the
    // coarsest kind, so its bytes keep their volume whatever else is known.
    struct Claim {
        WalkExtent extent;
        int layer;
    };
    std::vector<Claim> claims;
    claims.reserve(walk.extents.size() + walk.volumes.size());
    for (const WalkExtent& e : walk.extents) {
        // A finished volume's extents are kept and an unfinished one's are dropped; extents
        // without a volume always stay.
        if (e.volume != WalkExtent::kNoVolume && !walk.volumes[e.volume].done)
            continue;
        claims.push_back({e, static_cast<int>(e.layer)});
    }
    for (std::size_t v = 0; v < walk.volumes.size(); ++v) {
        if (walk.volumes[v].length == 0)
            continue;
        WalkExtent whole;
        whole.start = walk.volumes[v].start;
        whole.length = walk.volumes[v].length;
        whole.volume = static_cast<std::uint32_t>(v);
        // Layer -1 ranks below any walk extent whose layer is 0 or more.
        claims.push_back({whole, -1});
    }
    // Stable, so claims equal in layer, state and length keep walk order; a claim's index after
    // sorting is its rank, lower being better, and within a layer a shorter claim beats a longer
    // one.
    std::stable_sort(claims.begin(), claims.end(), [](const Claim& a, const Claim& b) {
        if (a.layer != b.layer)
            return a.layer > b.layer;
        const int ra = stateRank(a.extent.state), rb = stateRank(b.extent.state);
        if (ra != rb)
            return ra > rb;
        return a.extent.length < b.extent.length;
    });

    // Each byte goes to the best claim holding it: a sweep over the claims'
    // edges in order of offset, the open claims kept in a heap by rank (their
    // place in `claims`), closed ones dropped from its top when they reach it.
    struct Edge {
        std::uint64_t at;
        std::uint32_t rank;
        bool opens;
    };
    std::vector<Edge> edges;
    edges.reserve(claims.size() * 2);
    for (std::size_t i = 0; i < claims.size(); ++i) {
        const WalkExtent& e = claims[i].extent;
        edges.push_back({e.start, static_cast<std::uint32_t>(i), true});
        edges.push_back({e.start + e.length, static_cast<std::uint32_t>(i), false});
    }
    // Only offsets are compared: all edges at one offset are handled together in the sweep, so
    // their order among themselves does not matter.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.at < b.at; });

    // In order, with the gaps between as places nobody knows, and neighbours
    // that continue one another joined.
    std::uint64_t at = 0;
    const auto push = [&map](const Extent& extent) {
        if (!map.extents_.empty() && continues(map.extents_.back(), extent))
            return;
        map.extents_.push_back(extent);
    };
    const auto paint = [&](std::uint64_t from, std::uint64_t to, const WalkExtent& e) {
        // A stretch no open claim covered becomes an Unknown extent with no path or volume, so
        // extents run on from 0 without holes.
        if (from > at)
            push({at, 0, 0, kNone, FsState::Unknown});
        const std::uint32_t volume = e.volume == WalkExtent::kNoVolume ? kNone : volumeIndex[e.volume];
        // The file offset moves by how far into the claim the piece starts: a claim at 100 with
        // fileOffset 0, painted from 150, gives 50.
        push({from, e.fileOffset + (from - e.start), e.path, static_cast<std::uint16_t>(volume), e.state});
        at = to;
    };
    std::vector<std::uint32_t> open;  // a min-heap of ranks
    std::vector<bool> closed(claims.size(), false);
    std::uint64_t pieceStart = 0;
    for (std::size_t k = 0; k < edges.size();) {
        const std::uint64_t here = edges[k].at;
        // Closed claims leave the heap lazily, only once they reach its top; lower down they
        // cannot win.
        while (!open.empty() && closed[open.front()]) {
            std::pop_heap(open.begin(), open.end(), std::greater<>());
            open.pop_back();
        }
        // Claims closing here still cover this piece, because close edges are applied only after
        // painting. Example: a volume 0..1000 (layer -1) and a file 100..200 give 0..100 volume,
        // 100..200 file, 200..1000 volume.
        if (!open.empty() && here > pieceStart)
            paint(pieceStart, here, claims[open.front()].extent);
        for (; k < edges.size() && edges[k].at == here; ++k) {
            if (edges[k].opens) {
                open.push_back(edges[k].rank);
                std::push_heap(open.begin(), open.end(), std::greater<>());
            } else {
                closed[edges[k].rank] = true;
            }
        }
        pieceStart = here;
    }
    // Offsets from end_ on have no place.
    map.end_ = at;

    map.pathStarts_.reserve(walk.paths.size() + 1);
    map.pathStarts_.push_back(0);
    for (const std::string& path : walk.paths) {
        map.pathBytes_ += path;
        map.pathStarts_.push_back(static_cast<std::uint32_t>(map.pathBytes_.size()));
    }
    map.extents_.shrink_to_fit();
    return map;
}

bool ExtentMap::continues(const Extent& a, const Extent& b)
{
    if (a.volume != b.volume || a.path != b.path || a.state != b.state)
        return false;
    // Pieces without a path join whenever volume and state match; a file's pieces join only when
    // the second's file offset continues the first's, as start 100 offset 0 then start 150 offset
    // 50.
    return a.path == 0 || b.fileOffset == a.fileOffset + (b.start - a.start);
}

std::ptrdiff_t ExtentMap::find(std::uint64_t offset) const
{
    const auto after = std::upper_bound(extents_.begin(), extents_.end(), offset,
                                        [](std::uint64_t at, const Extent& e) { return at < e.start; });
    // upper_bound finds the first extent starting after offset, and the one before it holds
    // offset; build's first extent starts at 0, so -1 comes only from an empty map.
    return (after - extents_.begin()) - 1;
}

FilePlace ExtentMap::placeOf(std::uint64_t offset) const
{
    const std::ptrdiff_t i = find(offset);
    // Offsets at or past end_, and every offset of an empty map, get a default FilePlace.
    if (i < 0 || offset >= end_)
        return {};
    const Extent& e = extents_[static_cast<std::size_t>(i)];
    FilePlace place;
    if (e.volume != kNone) {
        place.volume = volumes_[e.volume].number;
        place.volumeStart = volumes_[e.volume].start;
    }
    // A path index past the stored paths yields neither path nor file offset.
    if (e.path != 0 && e.path < pathStarts_.size()) {
        const std::uint32_t from = pathStarts_[e.path - 1];
        place.path = std::string_view(pathBytes_).substr(from, pathStarts_[e.path] - from);
        place.fileOffset = e.fileOffset + (offset - e.start);
    }
    place.state = e.state;
    return place;
}

std::uint64_t ExtentMap::placeContinuesUntil(std::uint64_t offset) const
{
    const std::ptrdiff_t i = find(offset);
    // Past the end the place is always the default one, so it never changes.
    if (offset >= end_)
        return UINT64_MAX;
    const std::size_t next = static_cast<std::size_t>(i + 1);
    // Extents run up to the next one's start, so that start is where the place changes; the last
    // runs to end_.
    return next < extents_.size() ? extents_[next].start : end_;
}

std::size_t ExtentMap::memoryBytes() const
{
    // Capacities rather than sizes, so the total is what is allocated.
    return extents_.capacity() * sizeof(Extent) + pathBytes_.capacity() + pathStarts_.capacity() * sizeof(std::uint32_t) +
           volumes_.capacity() * sizeof(Volume);
}

}  // namespace quarrow

#pragma once
// The compact, sorted map from byte ranges of a disk image to the files that
// hold them, built once from a file-system walk and asked for every string.
// Each extent runs from its start to the next one's; neighbours that continue
// one another (the same file at the next offset, or more of the same
// unallocated space) are one extent, so a change of extent is a change of
// place. About 24 bytes an extent, plus each path once.

#include "base/file_place.h"
#include "fsmap/walk_records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarrow {

class ExtentMap final : public PlaceFinder {
public:
    ExtentMap() = default;

    // Lays the walk's extents over one another, finer layers over coarser
    // and, within a layer, live files over file-system structures over slack
    // over deleted files over unallocated space. Extents of volumes whose walk
    // did not finish are left out, but their bytes keep their volume.
    static ExtentMap build(const WalkResult& walk);

    FilePlace placeOf(std::uint64_t offset) const override;
    std::uint64_t placeContinuesUntil(std::uint64_t offset) const override;

    std::size_t extentCount() const { return extents_.size(); }
    std::size_t memoryBytes() const;

private:
    struct Extent {
        std::uint64_t start;
        std::uint64_t fileOffset;
        std::uint32_t path;  // from 1, 0: none
        std::uint16_t volume;  // index into volumes_, kNone: none
        FsState state;
    };
    struct Volume {
        std::uint32_t number;
        std::uint64_t start;
    };
    static constexpr std::uint16_t kNone = 0xffff;

    // The extent holding `offset`, or -1 before the first.
    std::ptrdiff_t find(std::uint64_t offset) const;
    static bool continues(const Extent& a, const Extent& b);

    std::vector<Extent> extents_;  // sorted by start
    std::uint64_t end_ = 0;        // where the last extent ends
    std::vector<std::uint32_t> pathStarts_;  // path k at pathStarts_[k-1]..pathStarts_[k]
    std::string pathBytes_;
    std::vector<Volume> volumes_;
};

}  // namespace quarrow

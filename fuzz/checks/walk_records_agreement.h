#pragma once
// What the parent reads from the file-system walk's child, fuzzed: the child
// parses hostile images and may send anything. Whatever the bytes, reading
// them never fails or runs past them, every extent kept lies in the image,
// and the map built from them is well formed: each place's path starts with
// '/', and stepping from place to place moves forward through the image in
// at most one step per extent.
//
// Input: 8 bytes of media size (little-endian, cut to 40 bits), then the
// bytes the child would have sent.

#include "fsmap/extent_map.h"
#include "fsmap/walk_records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarrow::fuzz {

inline std::string walkRecordsDisagreement(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return "";
    std::uint64_t mediaSize = 0;
    for (int i = 0; i < 8; ++i)
        mediaSize |= std::uint64_t{data[i]} << (8 * i);
    mediaSize &= (std::uint64_t{1} << 40) - 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 8, size - 8);
    const WalkResult walk = readWalk(bytes, mediaSize);
    for (const WalkExtent& e : walk.extents) {
        if (e.length == 0 || e.start > mediaSize || e.length > mediaSize - e.start)
            return "an extent outside the image was kept";
        if (e.path > walk.paths.size())
            return "an extent names a path that was not sent";
        if (e.volume != WalkExtent::kNoVolume && e.volume >= walk.volumes.size())
            return "an extent names a volume that was not sent";
    }
    for (const std::string& path : walk.paths) {
        if (path.empty() || path.front() != '/')
            return "a path without its leading '/' was kept";
    }
    const ExtentMap map = ExtentMap::build(walk);
    std::uint64_t at = 0;
    std::size_t steps = 0;
    while (at < mediaSize) {
        const FilePlace place = map.placeOf(at);
        if (!place.path.empty() && place.path.front() != '/')
            return "a place's path does not start with '/'";
        if (place.path.empty() && place.fileOffset != 0)
            return "a place without a file has a file offset";
        const std::uint64_t next = map.placeContinuesUntil(at);
        if (next <= at)
            return "a place does not move forward";
        if (++steps > map.extentCount() + 1)
            return "more places than extents";
        at = next;
    }
    return "";
}

}  // namespace quarrow::fuzz

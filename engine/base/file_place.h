#pragma once
// Where a byte of a disk image lies among its files, when a scan maps the
// image to them: the volume, the file and the offset in it, and its state.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarrow {

// What a disk image's file systems say about a byte: which file holds it
// and in what state. Filled only when a scan maps an image to its files.
enum class FsState : char { Unknown, Allocated, Deleted, Unallocated, Slack, Metadata };

// "allocated", "deleted", "unallocated", "slack", "metadata"; "" for Unknown.
const char* fsStateName(FsState state);

struct FilePlace {
    // The partition holding the byte (numbered from 1 in the table's order,
    // 0 for a file system without a partition table) and its first byte.
    std::optional<std::uint32_t> volume;
    std::uint64_t volumeStart = 0;
    // The file (or file-system structure) holding it, from its file system's
    // root, "/" first; empty when no file does.
    std::string_view path;
    std::uint64_t fileOffset = 0;  // within that file; meaningful with a path
    FsState state = FsState::Unknown;
};

// Where bytes of the scanned input lie in a disk image's files. Anything that
// reports a span of the input (a string, a row, a find) can ask.
class PlaceFinder {
public:
    virtual ~PlaceFinder() = default;
    // The place of the byte at `offset`; the path stays valid as long as the finder.
    virtual FilePlace placeOf(std::uint64_t offset) const = 0;
    // The first offset past `offset` whose byte no longer continues the same
    // file at the next file offset (another file, state or volume).
    virtual std::uint64_t placeContinuesUntil(std::uint64_t offset) const = 0;
};

}  // namespace quarrow

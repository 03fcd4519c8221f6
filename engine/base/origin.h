#pragma once
// Where a byte the scan read lies in the file, when the scan looks inside
// compressed data: a row or string from inflated bytes is placed at the
// compressed stream it came from, and a byte of the file's own at itself.

#include <cstdint>

namespace quarrow {

// What holds a run of bytes: the file itself, or the outermost compressed
// stream they were inflated from.
enum class ContainerKind : char { File, Zip, Gzip, Zlib, Xz, Zstd, Bzip2 };

// "file", "zip", "gzip", "zlib", "xz", "zstd" or "bzip2".
const char* containerKindName(ContainerKind kind);

struct Origin {
    // The byte's own offset in the file, or where its stream starts there.
    std::uint64_t fileOffset = 0;
    ContainerKind container = ContainerKind::File;
    // From a stream: how far into the bytes it inflates to (a stream nested
    // inside counts with its inflated bytes). From the file: 0.
    std::uint64_t inflatedOffset = 0;
};

}  // namespace quarrow

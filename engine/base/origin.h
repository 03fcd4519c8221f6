#pragma once
// Where a byte the scan read lies in the file, when the scan looks inside
// compressed data: a row or string decoded from a compressed stream is placed
// at that stream, and a byte of the file's own at itself.

#include <cstdint>

namespace quarrow {

struct Origin {
    // The byte's own offset in the file, or where its stream starts there.
    std::uint64_t fileOffset = 0;
    // The format of the outermost compressed stream the byte was decoded
    // from, as the stream formats' table names it ("zip", "gzip", "xz"...),
    // or null for a byte of the file's own.
    const char* streamFormat = nullptr;
    // From a stream: how far into the bytes it decodes to (a stream nested
    // inside counts with its decoded bytes). From the file: 0.
    std::uint64_t decodedOffset = 0;

    bool inStream() const { return streamFormat != nullptr; }
    // What holds the byte, as the records name it: "file", or the format.
    const char* containerName() const { return streamFormat ? streamFormat : "file"; }
};

}  // namespace quarrow

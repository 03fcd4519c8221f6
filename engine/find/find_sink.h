#pragma once
// What a find scan hands on: one find placed in the file, and the sink that
// takes it (the command line's printer, its histogram, the tests' recorder).

#include "base/file_place.h"
#include "base/origin.h"
#include "base/scan_options.h"
#include "find/find_kind.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarrow {

struct PlacedFind {
    FindKind kind;
    std::string_view value;   // valid during found() only
    std::string_view detail;  // "sha256-like", "visa", ...; "in base64" for what a blob decodes to
    std::uint64_t offset;     // in the file: where the find begins, or its compressed stream or base64 blob
    std::string_view encoding;  // of the string it was found in: "s", "l", "b", ...
    // Set when the scan looks inside compressed data, as for strings: a
    // find in inflated bytes is placed at its stream (offset) and within the
    // stream's decoded bytes (decodedOffset).
    std::optional<Origin> origin = std::nullopt;
    // Set only when the scan maps a disk image to its files: the file holding
    // the find's first byte (for a find in inflated bytes, its stream's).
    // Valid during found() only.
    const FilePlace* place = nullptr;
};

class FindSink {
public:
    virtual ~FindSink() = default;

    // Throws quarrow::Error when the find cannot be taken; the scan stops.
    virtual void found(const PlacedFind& find) = 0;

    // As StringSink::keepGoing; itemsFound counts the strings looked at.
    virtual bool keepGoing(const ScanProgress&) { return true; }
};

}  // namespace quarrow

#pragma once
// quarrow-scan's disk images: with --image FILE is read as the media of its
// image; with --map-files an EWF image is too (a plain file stays itself),
// and the image is mapped to its files before the scan.

#include "cli/background_map.h"
#include "cli/cli_options.h"
#include "fsmap/map_image.h"
#include "io/byte_source.h"

#include <memory>
#include <optional>

namespace quarrow::cli {

// The input as the scan reads it; `map` is filled with --map-files. Notes
// about the mapping go to standard error at once. Throws quarrow::Error.
std::unique_ptr<ByteSource> openScanInput(const CliOptions& options, std::optional<ImageMap>& map);

// The same, with the map made on a thread of its own while the scan begins
// (see HoldingStringSink); its notes wait for reportMapped().
std::unique_ptr<ByteSource> openScanInputMappedLater(const CliOptions& options, std::optional<BackgroundMap>& map);

// A finished map's notes, to standard error; throws Interrupted when the
// walk was stopped.
void reportMapped(const ImageMap& map);

}  // namespace quarrow::cli

#pragma once
// quarrow-scan's disk images: with --image FILE is read as the media of its
// image; with --map-files an EWF image is too (a plain file stays itself),
// and the image is mapped to its files before the scan.

#include "cli/cli_options.h"
#include "fsmap/map_image.h"
#include "io/byte_source.h"

#include <memory>
#include <optional>

namespace quarrow::cli {

// The input as the scan reads it; `map` is filled with --map-files. Notes
// about the mapping go to standard error at once. Throws quarrow::Error.
std::unique_ptr<ByteSource> openScanInput(const CliOptions& options, std::optional<ImageMap>& map);

}  // namespace quarrow::cli

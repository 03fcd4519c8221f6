#pragma once
// A window's scan input, read as the media of a disk image and mapped to the
// image's files when View > "Map disk images to files" is on, as
// quarrow-scan --map-files reads it: a file with the EWF signature is read
// through libewf, any other file as itself; either way the file systems in
// it are walked (in the sandboxed child) into an extent map, which rows and
// strings are then placed through by their offset. Off, the file is read as
// it always was.

#include "base/file_place.h"
#include "io/byte_source.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quarrow::core {

struct WindowInput {
    std::unique_ptr<ByteSource> source;
    // Set when mapped: which of the image's files holds each offset.
    std::shared_ptr<const PlaceFinder> places;
    std::vector<std::string> notes;  // from the walk, one a line
    bool cancelled = false;          // keepGoing said no during the walk
};

// Throws quarrow::Error when the file (or an image segment) cannot be opened.
WindowInput openWindowInput(const std::string& path, bool mapFiles, const std::function<bool()>& keepGoing = {});

// One place in words, for a tooltip: "file /docs/a.txt (allocated), offset
// 0x2BC (700) in the file; volume 1 at 0x100000"; empty when nothing is known.
std::string filePlaceText(const FilePlace& place);

}  // namespace quarrow::core

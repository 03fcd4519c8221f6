#pragma once
// Mapping a disk image to its files, once, before the scan: the walk runs in
// a sandboxed child and sends back its records; what it could not finish
// (a crash, a hang, damaged records) leaves those volumes unmapped, with a
// note naming each.

#include "fsmap/extent_map.h"
#include "fsmap/sandbox.h"
#include "fsmap/walk_records.h"
#include "image/image_reader.h"

#include <functional>
#include <string>
#include <vector>

namespace quarrow {

struct MapSettings {
    // Unset: a minute plus four seconds per GiB of media, and 4 GiB of
    // address space.
    std::optional<SandboxLimits> limits;
    // What the child runs; unset, the child executes quarrow-fs-walk (which
    // alone loads The Sleuth Kit). Tests put a failing walk here.
    std::function<void(ImageReader&, WalkWriter&)> walk;
    // Asked while the walk runs; false stops it (Cancel, Ctrl-C).
    std::function<bool()> keepGoing;
};

struct ImageMap {
    ExtentMap places;
    std::vector<std::string> notes;  // for the user, one a line
    bool cancelled = false;          // keepGoing said no
};

// Throws quarrow::Error when the image cannot be opened; a walk that fails
// only leaves the map short.
ImageMap mapImage(const ImageSpec& spec, const MapSettings& settings = {});

// The walk's program: $QUARROW_FS_WALK when set, else quarrow-fs-walk beside
// the running program or where it is installed; empty when none is there.
std::string fsWalkProgram();

// The notes for a walk that ended as `result` and sent `walk`.
std::vector<std::string> walkNotes(const SandboxResult& result, const WalkResult& walk);

}  // namespace quarrow

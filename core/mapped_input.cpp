/*
 * Opens a window's scan input either as the plain file or, with mapping on, as a disk image whose
 * file systems are walked into an extent map. openWindowInput keeps the walk's notes, cancel flag
 * and places beside the byte source, and filePlaceText puts one mapped place into tooltip words.
 */
#include "core/mapped_input.h"

#include "fsmap/map_image.h"
#include "image/image_spec.h"

#include <cinttypes>
#include <cstdio>

namespace quarrow::core {
namespace {

std::string hexAndDecimal(std::uint64_t value)
{
    // The longest text is "0x", 16 hex digits, " (", 20 decimal digits and ")", which is 41
    // characters plus the terminator, so 64 bytes always fit.
    char text[64];
    std::snprintf(text, sizeof text, "0x%" PRIX64 " (%" PRIu64 ")", value, value);
    return text;
}

}  // namespace

WindowInput openWindowInput(const std::string& path, bool mapFiles, const std::function<bool()>& keepGoing)
{
    WindowInput input;
    // Unmapped, places stays null and notes stay empty.
    if (!mapFiles) {
        input.source = FileSource::open(path);
        return input;
    }
    // Only the EWF signature makes a file an image; a split raw image is
    // read as its first file, as quarrow-scan does without --image.
    ImageSpec spec = describeImage(path);
    // Whatever describeImage does not report as EWF becomes a one-path raw spec, so the walk reads
    // just this file.
    if (spec.format != ImageFormat::Ewf)
        spec = {ImageFormat::Raw, {path}};
    MapSettings settings;
    settings.keepGoing = keepGoing;
    ImageMap map = mapImage(spec, settings);
    input.notes = std::move(map.notes);
    input.cancelled = map.cancelled;
    input.places = std::make_shared<const ExtentMap>(std::move(map.places));
    // A raw image is read straight from the file; only EWF goes through ImageSource.
    if (spec.format == ImageFormat::Raw)
        input.source = FileSource::open(path);
    else
        input.source = std::make_unique<ImageSource>(openImage(spec));
    return input;
}

std::string filePlaceText(const FilePlace& place)
{
    std::string text;
    if (!place.path.empty()) {
        text = "file ";
        text += place.path;
        if (place.state != FsState::Unknown)
            text.append(" (").append(fsStateName(place.state)).append(")");
        text += ", offset " + hexAndDecimal(place.fileOffset) + " in the file";
    } else if (place.state != FsState::Unknown) {
        text = fsStateName(place.state);
    }
    if (place.volume) {
        if (!text.empty())
            text += "; ";
        text += "volume " + std::to_string(*place.volume) + " at " + hexAndDecimal(place.volumeStart);
    }
    return text;
}

}  // namespace quarrow::core

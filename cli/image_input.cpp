#include "cli/image_input.h"

#include "cli/cli_files.h"
#include "cli/interrupt.h"
#include "image/image_spec.h"

#include <cstdio>
#include <string>

namespace quarrow::cli {

namespace {

// The image --image or --map-files reads: a plain file is never read as
// anything but itself unless asked; without --image only the EWF signature
// makes it an image.
ImageSpec scanImage(const CliOptions& options)
{
    ImageSpec spec = describeImage(options.inputPath);
    if (!options.image && spec.format != ImageFormat::Ewf)
        spec = {ImageFormat::Raw, {options.inputPath}};
    return spec;
}

MapSettings mapSettings()
{
    MapSettings settings;
    settings.keepGoing = [] { return !interruptRequested(); };
    return settings;
}

std::unique_ptr<ByteSource> openImageInput(const CliOptions& options, const ImageSpec& spec)
{
    if (spec.format == ImageFormat::Raw)
        return openInput(options.inputPath);
    return std::make_unique<ImageSource>(openImage(spec));
}

}  // namespace

void reportMapped(const ImageMap& map)
{
    if (map.cancelled)
        throw Interrupted();
    for (const std::string& note : map.notes) {
        const std::string line = "quarrow-scan: note: " + note + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
}

std::unique_ptr<ByteSource> openScanInput(const CliOptions& options, std::optional<ImageMap>& map)
{
    if (!options.image && !options.mapFiles)
        return openInput(options.inputPath);
    const ImageSpec spec = scanImage(options);
    if (options.mapFiles) {
        map = mapImage(spec, mapSettings());
        reportMapped(*map);
    }
    return openImageInput(options, spec);
}

std::unique_ptr<ByteSource> openScanInputMappedLater(const CliOptions& options, std::optional<BackgroundMap>& map)
{
    if (!options.image && !options.mapFiles)
        return openInput(options.inputPath);
    const ImageSpec spec = scanImage(options);
    // The input first, so an image that cannot be read is told before the
    // walk starts.
    std::unique_ptr<ByteSource> input = openImageInput(options, spec);
    if (options.mapFiles)
        map.emplace(spec, mapSettings());
    return input;
}

}  // namespace quarrow::cli

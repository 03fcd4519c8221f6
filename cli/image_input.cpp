#include "cli/image_input.h"

#include "cli/cli_files.h"
#include "cli/interrupt.h"
#include "image/image_spec.h"

#include <cstdio>
#include <string>

namespace quarrow::cli {

std::unique_ptr<ByteSource> openScanInput(const CliOptions& options, std::optional<ImageMap>& map)
{
    if (!options.image && !options.mapFiles)
        return openInput(options.inputPath);
    ImageSpec spec = describeImage(options.inputPath);
    // A plain file is never read as anything but itself unless asked:
    // without --image only the EWF signature makes it an image.
    if (!options.image && spec.format != ImageFormat::Ewf)
        spec = {ImageFormat::Raw, {options.inputPath}};
    if (options.mapFiles) {
        MapSettings settings;
        settings.keepGoing = [] { return !interruptRequested(); };
        map = mapImage(spec, settings);
        if (map->cancelled)
            throw Interrupted();
        for (const std::string& note : map->notes) {
            const std::string line = "quarrow-scan: note: " + note + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
    }
    if (spec.format == ImageFormat::Raw)
        return openInput(options.inputPath);
    return std::make_unique<ImageSource>(openImage(spec));
}

}  // namespace quarrow::cli

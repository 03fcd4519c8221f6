#include "fsmap/map_image.h"

#include "fsmap/tsk_walk.h"

namespace quarrow {
namespace {

std::string volumeName(const WalkVolume& volume)
{
    std::string name = "volume " + std::to_string(volume.number) + " (at byte " + std::to_string(volume.start);
    if (!volume.description.empty())
        name += ", " + volume.description;
    return name + ")";
}

SandboxLimits defaultLimits(std::uint64_t mediaSize)
{
    SandboxLimits limits;
    limits.time = std::chrono::milliseconds(60000 + 4000 * static_cast<std::int64_t>(mediaSize >> 30));
    return limits;
}

}  // namespace

std::vector<std::string> walkNotes(const SandboxResult& result, const WalkResult& walk)
{
    // What a finished volume's walk had to say, a few lines at most; an
    // unfinished one's may be anything.
    constexpr std::size_t kMostVolumeNotes = 16;
    std::vector<std::string> notes;
    for (const WalkVolume& volume : walk.volumes) {
        for (const std::string& note : volume.notes) {
            if (volume.done && notes.size() < kMostVolumeNotes)
                notes.push_back(volumeName(volume) + ": " + note.substr(0, 200));
        }
    }
    std::string trouble;
    if (result.end != SandboxEnd::Finished)
        trouble = "the file-system walk " + sandboxEndText(result);
    else if (!walk.fault.empty())
        trouble = "the file-system walk sent damaged records (" + walk.fault + ")";
    else if (!walk.ended)
        trouble = "the file-system walk stopped short";
    if (trouble.empty())
        return notes;
    const WalkVolume* open = nullptr;
    for (const WalkVolume& volume : walk.volumes) {
        if (!volume.done)
            open = &volume;
    }
    if (open)
        notes.push_back(volumeName(*open) + ": " + trouble + "; its strings are not mapped to files");
    else if (walk.volumes.empty())
        notes.push_back(trouble + "; strings are not mapped to files");
    else
        notes.push_back(trouble + " after " + volumeName(walk.volumes.back()) +
                        "; strings past it are not mapped to files");
    return notes;
}

ImageMap mapImage(const ImageSpec& spec, const MapSettings& settings)
{
    std::unique_ptr<ImageReader> reader = openImage(spec);
    const std::uint64_t mediaSize = reader->size();
    const auto walk = settings.walk ? settings.walk : walkWithTsk;
    const SandboxResult result = runSandboxed(
        [&](int fd) {
            WalkWriter out(fd);
            walk(*reader, out);
            out.flush();
        },
        settings.limits.value_or(defaultLimits(mediaSize)), settings.keepGoing);
    reader.reset();
    WalkResult records = readWalk(result.output, mediaSize);
    ImageMap map;
    map.cancelled = result.end == SandboxEnd::Cancelled;
    if (map.cancelled)
        return map;
    map.notes = walkNotes(result, records);
    map.places = ExtentMap::build(records);
    return map;
}

}  // namespace quarrow

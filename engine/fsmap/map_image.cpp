/*
 * Runs a file-system walk of a disk image in a sandboxed child process and turns its records into
 * an ExtentMap plus notes for the user. mapImage either forks a child that runs a supplied walk
 * function on the open image, or executes the separate quarrow-fs-walk program located by
 * fsWalkProgram, with the sandbox pipe as its standard output. readWalk parses the collected
 * output, walkNotes tells which volumes finished and what went wrong, and ExtentMap::build lays
 * out the places. A cancelled walk returns an empty map without notes.
 */
#include "fsmap/map_image.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace quarrow {
namespace {

// For example "volume 2 (at byte 1048576)", with the description added after a comma when there is
// one.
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
    // A minute plus four seconds per whole GiB, rounded down: a 10 GiB image gets 100000 ms, a 1.5
    // GiB one 64000 ms; the other limits keep SandboxLimits' defaults.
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
            // Notes of unfinished volumes are skipped, and at most 16 are kept, each cut to 200
            // characters.
            if (volume.done && notes.size() < kMostVolumeNotes)
                notes.push_back(volumeName(volume) + ": " + note.substr(0, 200));
        }
    }
    // Only one trouble is reported: a sandbox end other than Finished outranks damaged records,
    // which outrank a walk that never sent its end.
    std::string trouble;
    if (result.end != SandboxEnd::Finished)
        trouble = "the file-system walk " + sandboxEndText(result);
    else if (!walk.fault.empty())
        trouble = "the file-system walk sent damaged records (" + walk.fault + ")";
    else if (!walk.ended)
        trouble = "the file-system walk stopped short";
    if (trouble.empty())
        return notes;
    // The last unfinished volume is the one named when several are open.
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

std::string fsWalkProgram()
{
    // The environment override is returned as is, without checking that it can be executed.
    if (const char* forced = std::getenv("QUARROW_FS_WALK"))
        return forced;
    std::error_code error;
    // If the running program's path cannot be read, only the installed location is tried.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (const std::filesystem::path& candidate :
             {self.parent_path() / "quarrow-fs-walk",
              self.parent_path().parent_path() / "libexec" / "quarrow" / "quarrow-fs-walk"}) {
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
        }
    }
    if (::access(QUARROW_FS_WALK_INSTALLED, X_OK) == 0)
        return QUARROW_FS_WALK_INSTALLED;
    return {};
}

ImageMap mapImage(const ImageSpec& spec, const MapSettings& settings)
{
    std::unique_ptr<ImageReader> reader = openImage(spec);
    const std::uint64_t mediaSize = reader->size();
    const SandboxLimits limits = settings.limits.value_or(defaultLimits(mediaSize));
    SandboxResult result;
    if (settings.walk) {
        result = runSandboxed(
            [&](int fd) {
                WalkWriter out(fd);
                settings.walk(*reader, out);
                out.flush();
            },
            limits, settings.keepGoing);
    } else {
        // The executed program opens the image itself from spec.segments, so the parent's reader
        // is closed before forking.
        reader.reset();
        const std::string program = fsWalkProgram();
        if (program.empty()) {
            ImageMap map;
            map.notes.push_back("the file-system walk's program quarrow-fs-walk is missing; strings are not mapped "
                                "to files");
            return map;
        }
        // Its arguments are made before the fork: the child only executes.
        std::vector<std::string> args{program, spec.format == ImageFormat::Ewf ? "ewf" : "raw"};
        args.insert(args.end(), spec.segments.begin(), spec.segments.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // ByWork skips the process limit and seccomp filter before the work, which must be so here
        // because execv is not among the calls the filter allows.
        result = runSandboxed(
            [&argv](int fd) {
                // The pipe becomes the program's standard output; exit 126 marks a failed dup2 and
                // 127 a failed execv, both reported as Failed with that status.
                if (fd != STDOUT_FILENO && ::dup2(fd, STDOUT_FILENO) < 0)
                    ::_exit(126);
                ::execv(argv[0], argv.data());
                ::_exit(127);
            },
            limits, settings.keepGoing, Confinement::ByWork);
    }
    // In the walk-function branch the reader had to live through the fork for the child; the
    // parent no longer needs it.
    reader.reset();
    // Records are parsed even when the walk ended badly, so finished volumes still get mapped.
    WalkResult records = readWalk(result.output, mediaSize);
    ImageMap map;
    map.cancelled = result.end == SandboxEnd::Cancelled;
    // A cancelled map carries neither notes nor places.
    if (map.cancelled)
        return map;
    map.notes = walkNotes(result, records);
    map.places = ExtentMap::build(records);
    return map;
}

}  // namespace quarrow

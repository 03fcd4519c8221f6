#pragma once
// The files a command line names, with folders walked when asked: the
// operands in their order, and under a folder its entries sorted by name
// (byte order), depth first, so every run lists the same files in the same
// order.
//
// In a folder, symbolic links are skipped unless links are followed (a named
// operand is always followed), and so are pipes, sockets and devices: only
// regular files and folders are walked, so a walk never blocks on a FIFO.
// An entry that cannot be read (a folder without permission, a link to
// nowhere) is reported and the walk goes on; with links followed, a folder
// that is already being walked further up is reported as a loop and not
// entered again.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace quarrow {

struct WalkSettings {
    bool recursive = false;     // walk the folders named
    bool followLinks = false;   // follow symbolic links found in them
};

struct WalkEntry {
    enum class Kind {
        Operand,   // a name from the command line, as given (not a folder being walked)
        File,      // a regular file found in a folder
        Unreadable,  // could not be read or examined; `error` says why
        Loop,      // a folder reached again through a link
    };
    Kind kind = Kind::Operand;
    std::string path;
    int error = 0;            // errno, for Unreadable
    std::uint64_t size = 0;   // for File
};

class FolderWalk {
public:
    FolderWalk(std::vector<std::string> operands, WalkSettings settings);
    ~FolderWalk();
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // The next entry, or nothing at the end.
    std::optional<WalkEntry> next();

private:
    struct Level;

    std::optional<WalkEntry> enter(const std::string& path, const struct stat& info);

    std::vector<std::string> operands_;
    std::size_t nextOperand_ = 0;
    WalkSettings settings_;
    std::vector<std::unique_ptr<Level>> levels_;
};

}  // namespace quarrow

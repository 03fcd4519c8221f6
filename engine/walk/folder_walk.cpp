/*
 * Hands out a command line's files one entry per next() call, keeping a stack of Level objects,
 * each a folder's sorted names plus a cursor. When the stack is empty, next() takes the next
 * operand; with recursion on, a folder operand is pushed through enter() instead of being
 * reported. Inside folders, entries are examined with lstat, links are skipped unless followed,
 * and only regular files are returned, while folders are pushed in turn.
 */
#include "walk/folder_walk.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace quarrow {

// One folder being walked: its entry names, sorted, and where the walk is.
struct FolderWalk::Level {
    // Prefix joined onto each child name, so child paths keep the operand's spelling.
    std::string path;
    // Together with inode, identifies the folder for the loop check in enter().
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<std::string> names;
    // Index of the next name to hand out; at names.size() the level is popped.
    std::size_t next = 0;
};

namespace {

std::string joined(const std::string& folder, const std::string& name)
{
    // Avoids a doubled slash: folder "a/" and name "b" give "a/b", as does folder "a".
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// The names in a folder, sorted; errno on failure.
int listFolder(const std::string& path, std::vector<std::string>& names)
{
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr)
        return errno;
    // Cleared first, so a null readdir with errno still 0 means the end and anything else is an
    // error.
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        // Cleared after each entry so only the failing readdir call's errno is kept.
        errno = 0;
    }
    const int error = errno;
    ::closedir(folder);
    if (error != 0)
        return error;
    // std::string compares characters as unsigned bytes, giving byte order.
    std::sort(names.begin(), names.end());
    return 0;
}

}  // namespace

FolderWalk::FolderWalk(std::vector<std::string> operands, WalkSettings settings)
    : operands_(std::move(operands)), settings_(settings)
{
}

FolderWalk::~FolderWalk() = default;

std::optional<WalkEntry> FolderWalk::enter(const std::string& path, const struct stat& info)
{
    // Only folders on the stack are checked, so a folder reached again through a separate branch
    // is walked again, not reported.
    for (const auto& level : levels_) {
        if (level->device == info.st_dev && level->inode == info.st_ino)
            return WalkEntry{WalkEntry::Kind::Loop, path, 0, 0};
    }
    auto level = std::make_unique<Level>();
    level->path = path;
    level->device = info.st_dev;
    level->inode = info.st_ino;
    // On failure nothing is pushed, so the walk goes on with the siblings.
    if (const int error = listFolder(path, level->names))
        return WalkEntry{WalkEntry::Kind::Unreadable, path, error, 0};
    levels_.push_back(std::move(level));
    return std::nullopt;
}

std::optional<WalkEntry> FolderWalk::next()
{
    for (;;) {
        if (levels_.empty()) {
            if (nextOperand_ >= operands_.size())
                return std::nullopt;
            // stat follows links, so a named link to a folder is walked.
            const std::string& operand = operands_[nextOperand_++];
            struct stat info {};
            // Only folders are taken apart here; everything else, and every
            // operand that cannot be examined, is the reader's to report.
            if (settings_.recursive && ::stat(operand.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                if (auto problem = enter(operand, info))
                    return problem;
                continue;
            }
            // Non-folders, operands stat cannot examine, and every operand when not recursive.
            return WalkEntry{WalkEntry::Kind::Operand, operand, 0, 0};
        }
        Level& level = *levels_.back();
        if (level.next >= level.names.size()) {
            // Resumes the parent folder at its saved cursor.
            levels_.pop_back();
            continue;
        }
        const std::string path = joined(level.path, level.names[level.next++]);
        struct stat info {};
        // lstat sees the link itself, not its target.
        if (::lstat(path.c_str(), &info) != 0)
            return WalkEntry{WalkEntry::Kind::Unreadable, path, errno, 0};
        if (S_ISLNK(info.st_mode)) {
            if (!settings_.followLinks)
                continue;
            // A dangling link fails here and is reported as Unreadable.
            if (::stat(path.c_str(), &info) != 0)
                return WalkEntry{WalkEntry::Kind::Unreadable, path, errno, 0};
        }
        if (S_ISDIR(info.st_mode)) {
            if (auto problem = enter(path, info))
                return problem;
            continue;
        }
        // Pipes, sockets and devices fall through and are skipped silently.
        if (S_ISREG(info.st_mode))
            return WalkEntry{WalkEntry::Kind::File, path, 0, static_cast<std::uint64_t>(info.st_size)};
    }
}

}  // namespace quarrow

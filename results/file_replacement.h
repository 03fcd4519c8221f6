#pragma once
// The system calls behind replacing a saved file by a new one: whether a
// rename can take the old file's place, and how the new file takes on what
// the old one carried (owner, group, mode bits, ACLs, extended attributes).
// Where any of it cannot be had, the save writes the old file in place
// instead, which keeps all of it.

#include <cstdint>
#include <filesystem>
#include <sys/stat.h>

namespace quarrow::detail {

// False where renaming a new file over `file` would be refused or would not
// reach what the name shows: a file of another user in a sticky folder, or
// a file mounted over its folder's entry.
bool renameCanReplace(const std::filesystem::path& file, const struct stat& info);

// Gives the open file `fd` the owner, group, mode bits and extended
// attributes (ACLs among them) of `from`, whose status is `info`. False when
// any of them could not be given exactly.
bool takeOnAttributes(const std::filesystem::path& from, const struct stat& info, int fd);

// Bytes that may still be written on the file system holding `fd`; the
// largest value when unknown.
std::uint64_t roomFor(int fd);

// Makes the folder's new entry durable after a rename; best effort.
void syncFolderOf(const std::filesystem::path& file);

}  // namespace quarrow::detail

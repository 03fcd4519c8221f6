#include "results/file_replacement.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <string>
#include <string_view>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace quarrow::detail {
namespace {

// The names of a file's extended attributes, NUL-separated as the system
// lists them; empty when it has none or the file system keeps none.
std::vector<char> attributeNames(const auto& list)
{
    std::vector<char> names;
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size <= 0)
            return {};
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = list(names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return names;
        }
        if (errno != ERANGE)  // ERANGE: one was added meanwhile, ask again
            return {};
    }
}

std::vector<std::string_view> split(const std::vector<char>& names)
{
    std::vector<std::string_view> parts;
    for (std::size_t at = 0; at < names.size();) {
        const std::string_view name(names.data() + at);
        parts.push_back(name);
        at += name.size() + 1;
    }
    return parts;
}

bool copyAttribute(const char* from, const std::string& name, int fd)
{
    std::vector<char> value;
    for (;;) {
        const ssize_t size = ::getxattr(from, name.c_str(), nullptr, 0);
        if (size < 0)
            return errno == ENODATA;  // gone meanwhile: nothing to keep
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::getxattr(from, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)
            return errno == ENODATA;
    }
    return ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) == 0;
}

// The new file gets exactly the old one's attributes: its own (a folder's
// default ACL, say) go unless the old file had them too.
bool copyAttributes(const std::filesystem::path& from, int fd)
{
    const auto fromNames = attributeNames(
        [&](char* list, std::size_t size) { return ::listxattr(from.c_str(), list, size); });
    const auto ownNames = attributeNames([&](char* list, std::size_t size) { return ::flistxattr(fd, list, size); });
    const auto wanted = split(fromNames);
    for (const std::string_view name : split(ownNames)) {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end()
            && ::fremovexattr(fd, std::string(name).c_str()) != 0)
            return false;
    }
    for (const std::string_view name : wanted) {
        if (!copyAttribute(from.c_str(), std::string(name), fd))
            return false;
    }
    return true;
}

// A file bind-mounted over its name shares its folder's device when both
// come from one file system, so only the mount flag tells.
bool isMountPoint(const std::filesystem::path& file)
{
    struct statx status {};
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BASIC_STATS, &status) != 0)
        return false;
    return (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0
           && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

}  // namespace

bool renameCanReplace(const std::filesystem::path& file, const struct stat& info)
{
    struct stat folder {};
    if (::stat(file.parent_path().c_str(), &folder) != 0)
        return false;
    if (folder.st_dev != info.st_dev || isMountPoint(file))
        return false;  // renaming over a mounted file is refused (EBUSY)
    const uid_t self = ::geteuid();
    const bool sticky = (folder.st_mode & S_ISVTX) != 0;
    return !sticky || self == 0 || self == info.st_uid || self == folder.st_uid;
}

bool takeOnAttributes(const std::filesystem::path& from, const struct stat& info, int fd)
{
    // Owner first: a change of owner clears the set-id bits, which the mode
    // then puts back.
    if (::fchown(fd, info.st_uid, info.st_gid) != 0)
        return false;
    if (!copyAttributes(from, fd))
        return false;
    if (::fchmod(fd, info.st_mode & 07777) != 0)
        return false;
    // The system may quietly drop a bit (setgid for a group one is not in).
    struct stat now {};
    return ::fstat(fd, &now) == 0 && now.st_uid == info.st_uid && now.st_gid == info.st_gid
           && (now.st_mode & 07777) == (info.st_mode & 07777);
}

std::uint64_t roomFor(int fd)
{
    struct statvfs space {};
    if (::fstatvfs(fd, &space) != 0)
        return std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t blocks = ::geteuid() == 0 ? space.f_bfree : space.f_bavail;
    return blocks * space.f_frsize;
}

void syncFolderOf(const std::filesystem::path& file)
{
    const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

}  // namespace quarrow::detail

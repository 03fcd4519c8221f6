#include "results/result_save.h"

#include "base/messages.h"
#include "results/file_replacement.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarrow {
namespace {

[[noreturn]] void fail(int systemError)
{
    throw Error(messages::ioMessage(systemError));
}

// The regular file a save to `path` replaces, with its status: symbolic
// links are followed, so a link keeps pointing at the saved rows. None when
// the name is new or names something other than one regular file.
std::optional<std::filesystem::path> fileToReplace(const std::filesystem::path& path, struct stat& info)
{
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // Another name of the same file would lose the rows if this one were
    // replaced by a new file, so such a file is written in place.
    if (info.st_nlink != 1)
        return std::nullopt;
    std::error_code error;
    auto resolved = std::filesystem::canonical(path, error);
    if (error)
        return std::nullopt;
    return resolved;
}

// Opens `path` for writing, emptied. Without blocking, so a named pipe with
// no reader fails at once instead of freezing the window; writes then block
// as usual.
int openDirectly(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0)
        fail(errno);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// A new file with a unique name beside `target`, or -1 when the folder takes
// no new file.
int createBeside(const std::filesystem::path& target, const struct stat& info, std::filesystem::path& created)
{
    std::string leaf = ".";
    leaf += target.filename().native();
    leaf += ".XXXXXX";
    const std::string name = (target.parent_path() / leaf).native();
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    // A replacement that would change who owns the file or who may read it
    // is not made: the file is written in place instead.
    if (!detail::takeOnAttributes(target, info, fd)) {
        ::close(fd);
        ::unlink(pattern.data());
        return -1;
    }
    created = pattern.data();
    return fd;
}

}  // namespace

ResultSave::ResultSave(const std::filesystem::path& path) : target_(path)
{
    struct stat info {};
    if (const auto existing = fileToReplace(path, info)) {
        // Replacing a file the user may not write would get round its
        // protection, so the same open that a direct save makes must succeed.
        const int check = ::open(existing->c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (check < 0)
            fail(errno);
        ::close(check);
        std::filesystem::path created;
        if (detail::renameCanReplace(*existing, info))
            fd_ = createBeside(*existing, info, created);
        if (fd_ >= 0) {
            target_ = *existing;
            temporary_ = created;
        }
    }
    if (fd_ < 0)
        fd_ = openDirectly(path);
    try {
        out_.emplace(fd_);
    } catch (...) {
        // The destructor does not run for an object never made.
        ::close(fd_);
        if (temporary_)
            ::unlink(temporary_->c_str());
        throw;
    }
}

ResultSave::~ResultSave()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (temporary_)
        ::unlink(temporary_->c_str());
}

void ResultSave::writeRows(const RowStore& rows, std::int64_t lastLine)
{
    if (temporary_)
        writeInPlaceWithoutRoomForACopy(rows, lastLine);
    // Row 0 is written even when lastLine is below 0: the command has always
    // attempted the first row, so an empty list reports its index error.
    for (std::int64_t i = 0;; ++i) {
        if (!rows.hasRow(i)) {
            // Written directly, the lines before the missing row stay in the file.
            if (!temporary_)
                out_->flush();
            throw Error(messages::listIndexOutOfBounds(i));
        }
        out_->write(rows.row(i));
        out_->write("\r\n");
        if (i >= lastLine)
            break;
    }
    out_->flush();
    close();
}

// The old file goes only when the new one is whole, so the folder must hold
// both for a moment; where it cannot, writing over the old file still can.
void ResultSave::writeInPlaceWithoutRoomForACopy(const RowStore& rows, std::int64_t lastLine)
{
    const std::int64_t lastRow = std::min(std::max<std::int64_t>(lastLine, 0), rows.rowCount() - 1);
    const std::uint64_t size = lastRow < 0 ? 0 : rows.rowBegin(lastRow + 1) + 2 * std::uint64_t(lastRow + 1);
    if (size <= detail::roomFor(fd_))
        return;
    out_.reset();
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_->c_str());
    temporary_.reset();
    fd_ = openDirectly(target_);
    out_.emplace(fd_);
}

void ResultSave::close()
{
    if (temporary_ && ::fsync(fd_) != 0)
        fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        fail(errno);
    if (temporary_) {
        if (::rename(temporary_->c_str(), target_.c_str()) != 0)
            fail(errno);
        temporary_.reset();
        detail::syncFolderOf(target_);
    }
}

}  // namespace quarrow

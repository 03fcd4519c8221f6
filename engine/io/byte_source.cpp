#include "io/byte_source.h"

#include "base/messages.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow {

std::unique_ptr<FileSource> FileSource::open(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw Error(messages::ioMessage(errno));
    auto source = std::unique_ptr<FileSource>(new FileSource(fd, true));
    // A folder opens for reading on this system; refuse it here, so that a
    // folder fails like any file that cannot be opened, before a scan starts.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
        throw Error(messages::ioMessage(EACCES));
    return source;
}

std::unique_ptr<FileSource> FileSource::borrow(int descriptor)
{
    return std::unique_ptr<FileSource>(new FileSource(descriptor, false));
}

FileSource::FileSource(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}

FileSource::~FileSource()
{
    if (owned_)
        ::close(descriptor_);
}

std::size_t FileSource::read(char* buffer, std::size_t capacity)
{
    for (;;) {
        const ssize_t got = ::read(descriptor_, buffer, capacity);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return kNotReady;
        if (errno != EINTR)
            throw Error(messages::ioMessage(errno));
    }
}

std::optional<std::uint64_t> FileSource::size() const
{
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

void FileSource::waitReadable(int timeoutMs)
{
    // Whatever poll says, the next read() tells the truth (data, end, error).
    pollfd entry{descriptor_, POLLIN, 0};
    ::poll(&entry, 1, timeoutMs);
}

}  // namespace quarrow

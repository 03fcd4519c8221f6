/*
 * Wraps a file descriptor as a ByteSource, either opened here and closed on destruction or
 * borrowed and left open; reads retry interrupted calls and turn other failures into Error.
 */
#include "byte_source.h"

#include "messages.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow {

std::unique_ptr<FileSource> FileSource::open(const std::string& path)
{
    // O_NONBLOCK keeps a FIFO with no writer from blocking the open; it is
    // cleared right away so later reads wait for data as usual.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw Error(messages::ioMessage(errno));
    // If F_GETFL fails, the descriptor stays non-blocking.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Owned, so the destructor closes it.
    return std::unique_ptr<FileSource>(new FileSource(fd, true));
}

std::unique_ptr<FileSource> FileSource::borrow(int descriptor)
{
    return std::unique_ptr<FileSource>(new FileSource(descriptor, false));
}

FileSource::FileSource(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}

FileSource::~FileSource()
{
    // Borrowed descriptors stay open for their caller.
    if (owned_)
        ::close(descriptor_);
}

std::size_t FileSource::read(char* buffer, std::size_t capacity)
{
    for (;;) {
        const ssize_t got = ::read(descriptor_, buffer, capacity);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        // Interrupted by a signal before any data: the read is simply repeated.
        if (errno != EINTR)
            throw Error(messages::ioMessage(errno));
    }
}

std::optional<std::uint64_t> FileSource::size() const
{
    struct stat info {};
    // Pipes, terminals and other non-regular files report no size.
    if (::fstat(descriptor_, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace quarrow

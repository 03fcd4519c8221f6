/*
 * Reads standard input in slices: each read waits at most kSliceMs and gives kNotReady when
 * nothing came, so the caller regains control between waits.
 */
#include "cli/stdin_source.h"

#include "base/messages.h"

#include <cerrno>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow::cli {

std::size_t StdinSource::read(char* buffer, std::size_t capacity)
{
    pollfd entry{descriptor_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, kSliceMs);
    // A signal breaking the wait counts as no data yet.
    if (ready == 0 || (ready < 0 && errno == EINTR))
        return kNotReady;
    // Any other poll answer (ready, hung up, error) is settled by the read.
    const ssize_t got = ::read(descriptor_, buffer, capacity);
    // A result of 0, the end of input, is passed through.
    if (got >= 0)
        return static_cast<std::size_t>(got);
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
        return kNotReady;
    throw Error(messages::ioMessage(errno));
}

std::optional<std::uint64_t> StdinSource::size() const
{
    struct stat info {};
    // Pipes and terminals give no size; only a regular file reports one.
    if (::fstat(descriptor_, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

void StdinSource::waitReadable(int)
{
    // read() already waits.
}

}  // namespace quarrow::cli

/*
 * Writes one output file through a single buffer. writeLine copies each line plus CR LF into the
 * buffer, flushing it first when the line would not fit, and writes oversized lines straight
 * through writeAll. flush and close hand the buffered bytes to the system. Any system error
 * becomes an Error carrying the I/O message.
 */
#include "result_file.h"

#include "messages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quarrow {
namespace {

[[noreturn]] void fail(int systemError)
{
    throw Error(messages::ioMessage(systemError));
}

}  // namespace

ResultFile::ResultFile(const std::filesystem::path& path)
{
    // Opened without blocking, so a named pipe with no reader fails at once
    // instead of freezing the window; writes then block as usual.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd_ < 0)
        fail(errno);
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    buffer_ = std::make_unique<char[]>(kBufferSize);
}

ResultFile::~ResultFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void ResultFile::writeLine(std::string_view line)
{
    // The two extra bytes are for CR LF. A line of 1048575 bytes needs 1048577, so it goes out
    // directly and only CR LF is buffered.
    const std::size_t needed = line.size() + 2;
    if (used_ + needed > kBufferSize) {
        flush();
        if (needed > kBufferSize) {
            writeAll(line.data(), line.size());
            line = {};
        }
    }
    if (!line.empty()) {
        std::memcpy(buffer_.get() + used_, line.data(), line.size());
        used_ += line.size();
    }
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
}

void ResultFile::flush()
{
    const std::size_t size = used_;
    // Emptied before writing, so a failed write does not send the same bytes again.
    used_ = 0;
    writeAll(buffer_.get(), size);
}

void ResultFile::close()
{
    flush();
    const int fd = fd_;
    // Marked closed first, so the destructor never closes it a second time, even when close fails.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        fail(errno);
}

void ResultFile::writeAll(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        // A write that accepts no bytes is reported as a full disk.
        if (n == 0)
            fail(ENOSPC);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace quarrow

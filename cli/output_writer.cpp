#include "output_writer.h"

#include "interrupt.h"
#include "messages.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace quarrow::cli {

OutputWriter::OutputWriter(int descriptor)
    : descriptor_(descriptor), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize))
{
}

void OutputWriter::flush()
{
    const std::size_t size = used_;
    used_ = 0;
    writeAll(buffer_.get(), size);
}

void OutputWriter::writeSlow(std::string_view bytes)
{
    flush();
    if (bytes.size() < kBufferSize) {
        write(bytes);
        return;
    }
    // A row longer than the buffer goes straight out.
    writeAll(bytes.data(), bytes.size());
}

void OutputWriter::writeAll(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(descriptor_, data, size);
        if (done < 0) {
            if (errno == EINTR) {
                if (interruptRequested())
                    throw Interrupted{};
                continue;
            }
            if (errno == EPIPE)
                throw OutputClosed{};
            throw Error(messages::ioMessage(errno));
        }
        data += done;
        size -= static_cast<std::size_t>(done);
        // A write cut short by Ctrl-C means the reader is not keeping up:
        // stop instead of waiting on it again.
        if (size > 0 && interruptRequested())
            throw Interrupted{};
    }
}

}  // namespace quarrow::cli

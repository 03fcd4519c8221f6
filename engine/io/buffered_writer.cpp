/*
 * Gathers bytes in one buffer and sends it either to a descriptor in write loops or to a drain in
 * one call per flush.
 */
#include "io/buffered_writer.h"

#include "base/messages.h"

#include <cerrno>
#include <unistd.h>

namespace quarrow {

BufferedWriter::BufferedWriter(int descriptor, TroubleHook onTrouble)
    : descriptor_(descriptor), onTrouble_(onTrouble), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize))
{
}

BufferedWriter::BufferedWriter(ByteDrain& drain, std::size_t bufferSize)
    : drain_(&drain), capacity_(bufferSize), buffer_(std::make_unique_for_overwrite<char[]>(bufferSize))
{
}

void BufferedWriter::flush()
{
    const std::size_t size = used_;
    // Emptied before writing, so a throw leaves no bytes to be sent again.
    used_ = 0;
    writeAll(buffer_.get(), size);
}

void BufferedWriter::writeSlow(std::string_view bytes)
{
    flush();
    // Smaller than the buffer after the flush: buffered; 1 MiB or more with the default size goes
    // out directly.
    if (bytes.size() < capacity_) {
        write(bytes);
        return;
    }
    // Bytes that would fill the buffer on their own go straight out.
    writeAll(bytes.data(), bytes.size());
}

void BufferedWriter::writeAll(const char* data, std::size_t size)
{
    if (drain_ != nullptr) {
        if (size > 0)
            drain_->take({data, size});
        return;
    }
    while (size > 0) {
        const ssize_t done = ::write(descriptor_, data, size);
        if (done < 0) {
            const int error = errno;
            // The hook sees every error, EINTR included, before the retry or throw.
            if (onTrouble_)
                onTrouble_(error);
            if (error == EINTR)
                continue;
            throw Error(messages::ioMessage(error));
        }
        // A write that takes nothing would be retried forever.
        if (done == 0)
            throw Error(messages::ioMessage(ENOSPC));
        data += done;
        size -= static_cast<std::size_t>(done);
        // 0 tells the hook a write came back short.
        if (size > 0 && onTrouble_)
            onTrouble_(0);
    }
}

}  // namespace quarrow

#pragma once
// Buffered writing to a descriptor: rows gather in one large buffer and reach
// the system in big writes, never one write per row.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace quarrow::cli {

// Thrown when the reader of the output has gone away (EPIPE while SIGPIPE is
// ignored); the program then ends quietly like a filter killed by SIGPIPE.
struct OutputClosed {};

class OutputWriter {
public:
    static constexpr std::size_t kBufferSize = 1 << 20;

    explicit OutputWriter(int descriptor);
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    // Throws quarrow::Error with the I/O message, OutputClosed or Interrupted.
    void write(std::string_view bytes)
    {
        if (bytes.size() <= kBufferSize - used_) {
            std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
            return;
        }
        writeSlow(bytes);
    }

    void flush();

private:
    void writeSlow(std::string_view bytes);
    void writeAll(const char* data, std::size_t size);

    int descriptor_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

}  // namespace quarrow::cli

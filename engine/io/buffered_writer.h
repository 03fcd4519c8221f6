#pragma once
// Buffered writing to a descriptor: bytes gather in one large buffer and reach
// the system in big writes, never one write per row. The save and the
// command-line scanner both write through it.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace quarrow {

// Where a writer that does not own a descriptor hands its bytes: the ordered
// output of jobs that run side by side, for example.
class ByteDrain {
public:
    virtual ~ByteDrain() = default;
    // Throws what the final destination throws.
    virtual void take(std::string_view bytes) = 0;
};

class BufferedWriter {
public:
    static constexpr std::size_t kBufferSize = 1 << 20;

    // Lets the descriptor's owner turn a write trouble into its own exception
    // before the usual handling: called with the errno of a failed write
    // (EINTR included, which is otherwise retried) and with 0 after a write
    // the system cut short. Returning means "handle it as usual".
    using TroubleHook = void (*)(int systemError);

    // Writes to `descriptor`, which the caller opens and closes.
    explicit BufferedWriter(int descriptor, TroubleHook onTrouble = nullptr);
    // Hands full buffers of `bufferSize` bytes to `drain` instead.
    explicit BufferedWriter(ByteDrain& drain, std::size_t bufferSize = kBufferSize);
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;

    // Throws Error with the I/O message, or whatever the hook throws.
    void write(std::string_view bytes)
    {
        // An empty row may come as a null pointer, which memcpy must not see.
        if (bytes.empty())
            return;
        if (bytes.size() <= capacity_ - used_) {
            std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
            return;
        }
        writeSlow(bytes);
    }

    // Room for `size` bytes after what is buffered, for a caller that lays
    // a line out in place rather than in pieces; null when even the empty
    // buffer is smaller. The bytes count once wrote() says how many were laid.
    // Throws as write() does (making room may write what is buffered).
    char* room(std::size_t size)
    {
        if (size > capacity_ - used_) {
            if (size > capacity_)
                return nullptr;
            flush();
        }
        return buffer_.get() + used_;
    }
    void wrote(std::size_t size) { used_ += size; }

    // Hands everything buffered to the system; throws as write() does.
    void flush();

private:
    void writeSlow(std::string_view bytes);
    void writeAll(const char* data, std::size_t size);

    int descriptor_ = -1;
    TroubleHook onTrouble_ = nullptr;
    ByteDrain* drain_ = nullptr;
    std::size_t capacity_ = kBufferSize;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

}  // namespace quarrow

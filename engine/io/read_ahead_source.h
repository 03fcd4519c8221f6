#pragma once
// A regular file read ahead on a second thread, seen as a plain source, for
// readers that take bytes in their own amounts (looking inside compressed
// data): the next blocks are read while the caller works on this one.

#include "io/block_reader.h"
#include "io/byte_source.h"

#include <algorithm>
#include <cstring>

namespace quarrow {

class ReadAheadSource final : public ByteSource {
public:
    explicit ReadAheadSource(ByteSource& inner, std::size_t blockSize = 256 * 1024)
        : inner_(inner), blocks_(inner, blockSize, true)
    {
    }

    std::size_t read(char* buffer, std::size_t capacity) override
    {
        if (at_ == end_) {
            const std::uint8_t* bytes = nullptr;
            const std::size_t got = blocks_.next(bytes);
            if (got == 0 || got == kNotReady)
                return got;
            block_ = bytes;
            at_ = 0;
            end_ = got;
        }
        const std::size_t n = std::min(capacity, end_ - at_);
        std::memcpy(buffer, block_ + at_, n);
        at_ += n;
        return n;
    }

    std::optional<std::uint64_t> size() const override { return inner_.size(); }
    void waitReadable(int timeoutMs) override { blocks_.waitReadable(timeoutMs); }

private:
    ByteSource& inner_;
    detail::BlockReader blocks_;
    const std::uint8_t* block_ = nullptr;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};

}  // namespace quarrow

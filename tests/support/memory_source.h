#pragma once
// Bytes from memory, handed out in reads of at most `chunk` bytes, so tests
// can imitate pipes and devices that return short reads.

#include "io/byte_source.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quarrow::testing {

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string bytes, std::size_t chunk = SIZE_MAX)
        : bytes_(std::move(bytes)), chunk_(chunk)
    {
    }

    std::size_t read(char* buffer, std::size_t capacity) override
    {
        const std::size_t n = std::min({capacity, chunk_, bytes_.size() - position_});
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return n;
    }

    std::size_t position() const { return position_; }

private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t position_ = 0;
};

}  // namespace quarrow::testing

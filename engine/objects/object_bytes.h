#pragma once
// Fixed-size reads of a file's header tables in either byte order.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>

namespace quarrow::detail {

class ObjectBytes {
public:
    ObjectBytes(int descriptor, std::uint64_t fileSize) : descriptor_(descriptor), size_(fileSize) {}

    std::uint64_t size() const { return size_; }

    // All of [offset, offset + length) or nothing.
    bool read(std::uint64_t offset, void* out, std::size_t length) const
    {
        if (offset > size_ || length > size_ - offset)
            return false;
        auto* bytes = static_cast<char*>(out);
        std::size_t done = 0;
        while (done < length) {
            const ssize_t got = ::pread(descriptor_, bytes + done, length - done, static_cast<off_t>(offset + done));
            if (got <= 0)
                return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

    // A NUL-terminated name of at most 4096 bytes; empty when unreadable.
    std::string name(std::uint64_t offset, std::uint64_t limit) const
    {
        std::string out;
        char c = 0;
        while (offset < limit && out.size() < 4096 && read(offset++, &c, 1) && c != '\0')
            out += c;
        return out;
    }

private:
    int descriptor_;
    std::uint64_t size_;
};

// Reads unsigned integers of a table entry in the file's byte order.
class Fields {
public:
    Fields(const unsigned char* bytes, bool bigEndian) : bytes_(bytes), big_(bigEndian) {}

    std::uint64_t get(std::size_t at, std::size_t width) const
    {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::uint64_t b = bytes_[at + i];
            value |= big_ ? b << (8 * (width - 1 - i)) : b << (8 * i);
        }
        return value;
    }
    std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(get(at, 2)); }
    std::uint32_t u32(std::size_t at) const { return static_cast<std::uint32_t>(get(at, 4)); }
    std::uint64_t u64(std::size_t at) const { return get(at, 8); }

private:
    const unsigned char* bytes_;
    bool big_;
};

}  // namespace quarrow::detail

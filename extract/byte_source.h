#pragma once
// A stream of raw bytes to scan: a file opened by path, or an inherited
// descriptor such as standard input. The system calls live in byte_source.cpp.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quarrow {

class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Reads up to `capacity` bytes; returns 0 only at the end of the stream.
    // Throws quarrow::Error with the I/O message on failure.
    virtual std::size_t read(char* buffer, std::size_t capacity) = 0;

    // The total size when it is known up front (regular files).
    virtual std::optional<std::uint64_t> size() const { return std::nullopt; }
};

class FileSource final : public ByteSource {
public:
    // Opens read-only; throws quarrow::Error with the I/O message on failure.
    // A FIFO without a writer does not block the open.
    static std::unique_ptr<FileSource> open(const std::string& path);

    // Wraps a descriptor the caller keeps open (standard input).
    static std::unique_ptr<FileSource> borrow(int descriptor);

    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::size_t read(char* buffer, std::size_t capacity) override;
    std::optional<std::uint64_t> size() const override;

private:
    FileSource(int descriptor, bool owned);

    int descriptor_;
    bool owned_;
};

}  // namespace quarrow

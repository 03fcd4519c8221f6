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

    // Returned by read() when no bytes are ready yet but the stream goes on.
    static constexpr std::size_t kNotReady = static_cast<std::size_t>(-1);

    // Reads up to `capacity` bytes; returns 0 only at the end of the stream,
    // kNotReady when a pipe or device has nothing to give yet.
    // Throws quarrow::Error with the I/O message on failure.
    virtual std::size_t read(char* buffer, std::size_t capacity) = 0;

    // The total size when it is known up front (regular files).
    virtual std::optional<std::uint64_t> size() const { return std::nullopt; }

    // After kNotReady: waits up to `timeoutMs` for bytes, so that a scan of a
    // silent pipe or device can still be cancelled between waits.
    virtual void waitReadable(int /*timeoutMs*/) {}

    // Whether read() may be called from another thread while the caller
    // works on earlier bytes: a regular file, whose reads nobody else
    // watches. A source that reports on its reads (progress, origins) says no.
    virtual bool readsOnAnyThread() const { return false; }

    // Whether the bytes the last read() gave come from another place than
    // those before them (a compressed stream's decoded bytes after the
    // file's own, say), so that text must not run on from one into the
    // other. A read never gives bytes of two places.
    virtual bool lastReadBeginsApart() const { return false; }
};

class FileSource final : public ByteSource {
public:
    // Opens read-only; throws quarrow::Error with the I/O message on failure
    // ("File access denied" for a folder).
    // Pipes and devices are read without blocking: a FIFO without a writer
    // neither blocks the open nor the reads, and a silent one answers kNotReady.
    static std::unique_ptr<FileSource> open(const std::string& path);

    // Wraps a descriptor the caller keeps open (standard input).
    static std::unique_ptr<FileSource> borrow(int descriptor);

    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::size_t read(char* buffer, std::size_t capacity) override;
    std::optional<std::uint64_t> size() const override;
    void waitReadable(int timeoutMs) override;
    bool readsOnAnyThread() const override { return size().has_value(); }

private:
    FileSource(int descriptor, bool owned);

    int descriptor_;
    bool owned_;
};

}  // namespace quarrow

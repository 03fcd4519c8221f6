#pragma once
// The media of a disk image, read at any offset: the scan reads it in order
// through ImageSource, the file-system walk wherever its structures point.

#include "image/image_spec.h"
#include "io/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace quarrow {

class ImageReader {
public:
    virtual ~ImageReader() = default;

    // Reads up to `length` bytes at `offset`; fewer only at the end of the
    // media. Throws quarrow::Error with the reason on failure.
    virtual std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t length) = 0;

    // The media size in bytes.
    virtual std::uint64_t size() const = 0;
};

// Opens every file of the image read-only. Throws quarrow::Error.
std::unique_ptr<ImageReader> openImage(const ImageSpec& spec);

// One format, one file: raw_image_reader.cpp, ewf_image_reader.cpp.
std::unique_ptr<ImageReader> openRawImage(const ImageSpec& spec);
std::unique_ptr<ImageReader> openEwfImage(const ImageSpec& spec);

// The media read from start to end, as the scan reads any file: a regular
// file's size for progress, and reads from a second thread allowed.
class ImageSource final : public ByteSource {
public:
    explicit ImageSource(std::unique_ptr<ImageReader> reader) : reader_(std::move(reader)) {}

    std::size_t read(char* buffer, std::size_t capacity) override
    {
        const std::size_t got = reader_->readAt(position_, buffer, capacity);
        position_ += got;
        return got;
    }
    std::optional<std::uint64_t> size() const override { return reader_->size(); }
    bool readsOnAnyThread() const override { return true; }

private:
    std::unique_ptr<ImageReader> reader_;
    std::uint64_t position_ = 0;
};

}  // namespace quarrow

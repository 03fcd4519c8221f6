#pragma once
// One compressed format's decoder, behind the few calls the looking-inside
// layer needs: start a stream, decode a piece of it, and tell whether damage
// can be stepped over at a block boundary. Each format's library stays in its
// own file; the layer knows none of them.
//
// Compressed input is hostile: every decoder bounds its own memory, so a
// stream that asks for more stops with OverMemory instead of allocating it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace quarrow {

enum class StreamFormat { Zip, Gzip, Zlib, Xz, Zstd, Bzip2 };

// "zip", "gzip", "zlib", "xz", "zstd" or "bzip2".
const char* formatName(StreamFormat format);

// The bytes from a stream's first byte that never start another stream: a
// broken stream that cannot resume at a block is looked at afresh past them.
std::size_t headerBytes(StreamFormat format);

// The most memory an xz stream may ask for (its dictionary): every preset up
// to xz -8 fits; -9 needs 65 MiB and is left as it is, with a note.
constexpr std::uint64_t kXzMemoryLimit = std::uint64_t{64} << 20;
// The largest zstd window, as a power of two (64 MiB): every level up to -21;
// -22 and --long frames are left as they are, with a note.
constexpr int kZstdWindowLogMax = 26;

class StreamDecoder {
public:
    enum class Status {
        Ok,          // more may follow
        End,         // the stream ended cleanly
        Broken,      // damaged, or not a stream after all
        OverMemory,  // the stream needs more memory than allowed
    };

    struct Step {
        std::size_t consumed = 0;
        std::size_t produced = 0;
        Status status = Status::Ok;
        // When the decoder stopped at a block boundary: where the next block
        // starts, counted from the first byte handed in.
        std::optional<std::size_t> blockStart;
    };

    StreamDecoder() = default;
    virtual ~StreamDecoder() = default;
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // Readies a new stream of `format`, whose first byte comes next; false
    // when this decoder does not decode that format. Throws std::bad_alloc
    // when the library finds no memory.
    virtual bool begin(StreamFormat format) = 0;

    // Decodes from `in` into `out`. With `stopAtBlocks`, a decoder that can
    // resume at blocks stops at each block boundary and reports it.
    virtual Step decode(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize,
                        bool stopAtBlocks) = 0;

    // Whether a broken stream can be taken up again at the start of its
    // damaged block (deflate can; the others are looked at afresh).
    virtual bool resumesAtBlocks() const { return false; }

    // The format of the stream begun last.
    virtual StreamFormat format() const = 0;
    const char* formatName() const { return quarrow::formatName(format()); }
};

// A decoder for `format`, not yet begun.
std::unique_ptr<StreamDecoder> makeStreamDecoder(StreamFormat format);

std::unique_ptr<StreamDecoder> makeDeflateDecoder();
std::unique_ptr<StreamDecoder> makeXzDecoder();
std::unique_ptr<StreamDecoder> makeZstdDecoder();
std::unique_ptr<StreamDecoder> makeBzip2Decoder();

}  // namespace quarrow

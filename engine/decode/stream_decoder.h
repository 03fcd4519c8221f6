#pragma once
// One compressed format's decoder, behind the few calls the decoding source
// needs: start a stream, decode a piece of it, and tell whether damage can be
// stepped over at a block boundary. Each format's library stays in the
// format's own file (formats/<name>.cpp); the source knows none of them.
//
// Compressed input is hostile: every decoder bounds its own memory, so a
// stream that asks for more stops with OverMemory instead of allocating it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quarrow {

// The most memory the decoders of one scan may hold together, over every
// level of nesting (the decoding source gives each stream what the streams
// it lies in leave): an xz stream of every preset up to xz -8 fits, -9 needs
// 65 MiB and is left as it is, with a note.
constexpr std::uint64_t kDecoderMemoryLimit = std::uint64_t{64} << 20;
// The largest zstd window, as a power of two (64 MiB): every level up to -21;
// -22 and --long frames are left as they are, with a note.
constexpr int kZstdWindowLogMax = 26;

// A whole stream decoded ahead of time on a helper thread (decode/decode_ahead.h),
// with what its decoding started from, so the decoder that later reads the
// stream can tell whether it would have taken this very decoding itself.
struct DecodedAhead {
    std::size_t trialInput = 0;   // the first decode()'s input taken and output given
    std::size_t trialOutput = 0;
    std::unique_ptr<std::uint8_t[]> bytes;  // the whole stream's output
    std::size_t size = 0;
    std::size_t streamEnd = 0;  // the stream's length, counted from its data's first byte
    std::size_t needed = 0;     // input the decoding looked at, from the same byte
};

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
        // starts, counted from the first byte handed in; -1 when its first
        // bits are in the last byte an earlier call took.
        std::optional<std::ptrdiff_t> blockStart;
    };

    StreamDecoder() = default;
    virtual ~StreamDecoder() = default;
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // Readies a new stream, whose first compressed byte comes next; a decoder
    // is begun again for each stream of its format. False when the library
    // refuses; throws std::bad_alloc when it finds no memory.
    virtual bool begin() = 0;

    // Bounds the memory of the streams begun from now on (an xz dictionary,
    // a zstd window): one that needs more ends OverMemory. Formats whose
    // memory is small and fixed ignore it.
    virtual void limitMemory(std::uint64_t /*bytes*/) {}

    // Shows a stream's bytes before its data, once begun (a zip member's
    // local header), for decoders that hold the data to a check found there.
    virtual void takeHeader(const std::uint8_t* /*header*/, std::size_t /*size*/) {}

    // The most output the stream may still give before the scan's limit,
    // told before each decode of a stream's data.
    virtual void limitOutput(std::uint64_t /*bytes*/) {}

    // The memory the decoder holds now, where it can be large.
    virtual std::uint64_t memoryUse() const { return 0; }

    // Decodes from `in` into `out`. With `stopAtBlocks`, a decoder that can
    // resume at blocks stops at each block boundary and reports it.
    virtual Step decode(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize,
                        bool stopAtBlocks) = 0;

    // For a helper thread: decodes the stream whose data starts at `data`
    // (`available` bytes there, its header before) whole, as this decoder's
    // fast path would, first decode() call as the decoding source makes it
    // included. Nothing for formats without such a path, or where it would
    // not answer. Called on a decoder of its own, which it begins.
    // `beforeWhole` is asked once the first call's trial passed, before the
    // costly part: false gives it up.
    virtual std::shared_ptr<const DecodedAhead> decodeAhead(const std::uint8_t* /*header*/, std::size_t /*headerSize*/,
                                                            const std::uint8_t* /*data*/, std::size_t /*available*/,
                                                            std::size_t /*trialInput*/, std::size_t /*trialOutput*/,
                                                            const std::function<bool()>& /*beforeWhole*/)
    {
        return nullptr;
    }

    // Offers the decoding of the stream just begun done ahead; it is used
    // only where the decoder's own choice would have made the same one.
    virtual void offerDecodedAhead(std::shared_ptr<const DecodedAhead> /*decoded*/) {}

    // Whether a broken stream can be taken up again at the start of its
    // damaged block (deflate can; the others are looked at afresh).
    virtual bool resumesAtBlocks() const { return false; }
};

}  // namespace quarrow

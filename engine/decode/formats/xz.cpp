// xz streams, with liblzma's stream decoder: it checks the stream header's
// CRC and every block's, and refuses a stream that needs more memory than
// it is allowed.
#include "decode/stream_format.h"

#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace quarrow {
namespace {

class XzDecoder final : public StreamDecoder {
public:
    ~XzDecoder() override { lzma_end(&stream_); }

    bool begin() override
    {
        // Called again on the same stream, liblzma keeps what it allocated.
        const lzma_ret status = lzma_stream_decoder(&stream_, std::max<std::uint64_t>(limit_, 1), 0);
        if (status == LZMA_MEM_ERROR)
            throw std::bad_alloc();
        return status == LZMA_OK;
    }

    Step decode(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize,
                bool /*stopAtBlocks*/) override
    {
        stream_.next_in = in;
        stream_.avail_in = inSize;
        stream_.next_out = out;
        stream_.avail_out = outSize;
        const lzma_ret status = lzma_code(&stream_, LZMA_RUN);
        Step step;
        step.consumed = inSize - stream_.avail_in;
        step.produced = outSize - stream_.avail_out;
        switch (status) {
        case LZMA_OK:
        case LZMA_BUF_ERROR:  // no progress possible; the caller sees nothing moved
            break;
        case LZMA_STREAM_END:
            step.status = Status::End;
            break;
        case LZMA_MEMLIMIT_ERROR:
            step.status = Status::OverMemory;
            break;
        case LZMA_MEM_ERROR:
            throw std::bad_alloc();
        default:
            step.status = Status::Broken;
            break;
        }
        return step;
    }


    void limitMemory(std::uint64_t bytes) override { limit_ = bytes; }
    std::uint64_t memoryUse() const override { return lzma_memusage(&stream_); }

private:
    lzma_stream stream_ = LZMA_STREAM_INIT;
    std::uint64_t limit_ = kDecoderMemoryLimit;
};

// The magic, then stream flags with their reserved bits clear; liblzma
// checks the flags' CRC.
std::optional<std::size_t> xzHeader(const std::uint8_t* b, std::size_t available)
{
    if (available < 8 || std::memcmp(b, "\xfd" "7zXZ\0", 6) != 0 || b[6] != 0 || (b[7] & 0xf0) != 0)
        return std::nullopt;
    return 0;
}

std::unique_ptr<StreamDecoder> makeXzDecoder()
{
    return std::make_unique<XzDecoder>();
}

}  // namespace

namespace formats {
extern const StreamFormat xz = {
    .name = "xz",
    .opening = {0xffff, 0xfd37},
    .header = xzHeader,
    .headerBytes = 12,  // the magic, the stream flags and their CRC
    .makeDecoder = makeXzDecoder,
};
}  // namespace formats

}  // namespace quarrow

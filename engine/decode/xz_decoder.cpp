// xz streams, with liblzma's stream decoder: it checks the stream header's
// CRC and every block's, and refuses a dictionary past kXzMemoryLimit.
#include "decode/stream_decoder.h"

#include <lzma.h>

#include <new>

namespace quarrow {
namespace {

class XzDecoder final : public StreamDecoder {
public:
    ~XzDecoder() override { lzma_end(&stream_); }

    bool begin(StreamFormat format) override
    {
        if (format != StreamFormat::Xz)
            return false;
        // Called again on the same stream, liblzma keeps what it allocated.
        const lzma_ret status = lzma_stream_decoder(&stream_, kXzMemoryLimit, 0);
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

    StreamFormat format() const override { return StreamFormat::Xz; }

private:
    lzma_stream stream_ = LZMA_STREAM_INIT;
};

}  // namespace

std::unique_ptr<StreamDecoder> makeXzDecoder()
{
    return std::make_unique<XzDecoder>();
}

}  // namespace quarrow

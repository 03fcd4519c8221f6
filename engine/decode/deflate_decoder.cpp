#include "decode/deflate_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace quarrow {
namespace {

class DeflateDecoder final : public StreamDecoder {
public:
    explicit DeflateDecoder(DeflateWrapping wrapping) : windowBits_(windowBitsFor(wrapping)) {}

    ~DeflateDecoder() override
    {
        if (ready_)
            inflateEnd(&z_);
    }

    bool begin() override
    {
        if (ready_)
            return inflateReset2(&z_, windowBits_) == Z_OK;
        z_ = {};
        if (inflateInit2(&z_, windowBits_) != Z_OK)
            throw std::bad_alloc();
        ready_ = true;
        return true;
    }

    Step decode(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize,
                bool stopAtBlocks) override
    {
        const auto input = static_cast<uInt>(std::min<std::size_t>(inSize, std::numeric_limits<uInt>::max()));
        const auto room = static_cast<uInt>(std::min<std::size_t>(outSize, std::numeric_limits<uInt>::max()));
        z_.next_in = const_cast<Bytef*>(in);
        z_.avail_in = input;
        z_.next_out = out;
        z_.avail_out = room;
        // Z_BLOCK stops at each block boundary, where a broken stream will
        // be looked at afresh.
        const int status = inflate(&z_, stopAtBlocks ? Z_BLOCK : Z_NO_FLUSH);
        Step step;
        step.consumed = input - z_.avail_in;
        step.produced = room - z_.avail_out;
        if (status == Z_STREAM_END) {
            step.status = Status::End;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            step.status = Status::Broken;
        } else if (stopAtBlocks && (z_.data_type & 128) != 0) {
            // The block starts in the last byte taken when bits of it are left;
            // a call that took nothing can still end a block whose last codes
            // were held from the call before, and then that byte was taken earlier.
            const bool bitsLeft = (z_.data_type & 7) != 0;
            step.blockStart = static_cast<std::ptrdiff_t>(step.consumed) - (bitsLeft ? 1 : 0);
        }
        return step;
    }

    bool resumesAtBlocks() const override { return true; }

private:
    static int windowBitsFor(DeflateWrapping wrapping)
    {
        switch (wrapping) {
        case DeflateWrapping::Raw:
            return -MAX_WBITS;
        case DeflateWrapping::Zlib:
            return MAX_WBITS;
        case DeflateWrapping::Gzip:
            return MAX_WBITS + 16;
        }
        return MAX_WBITS;
    }

    int windowBits_;
    z_stream z_{};
    bool ready_ = false;
};

}  // namespace

std::unique_ptr<StreamDecoder> makeDeflateDecoder(DeflateWrapping wrapping)
{
    return std::make_unique<DeflateDecoder>(wrapping);
}

}  // namespace quarrow

// bzip2 streams, with libbz2. The fast decoder (small = 0) holds about
// 3.7 MB for the largest block size, 900 kB; that is its bound.
#include "decode/stream_format.h"

#include <bzlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace quarrow {
namespace {

class Bzip2Decoder final : public StreamDecoder {
public:
    ~Bzip2Decoder() override { end(); }

    bool begin() override
    {
        // libbz2 has no reset: after an end or an error it starts anew.
        end();
        stream_ = {};
        const int status = BZ2_bzDecompressInit(&stream_, 0, 0);
        if (status == BZ_MEM_ERROR)
            throw std::bad_alloc();
        ready_ = status == BZ_OK;
        return ready_;
    }

    Step decode(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize,
                bool /*stopAtBlocks*/) override
    {
        Step step;
        if (!ready_) {
            step.status = Status::Broken;
            return step;
        }
        const auto input = static_cast<unsigned>(std::min<std::size_t>(inSize, std::numeric_limits<unsigned>::max()));
        const auto room = static_cast<unsigned>(std::min<std::size_t>(outSize, std::numeric_limits<unsigned>::max()));
        stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(in));
        stream_.avail_in = input;
        stream_.next_out = reinterpret_cast<char*>(out);
        stream_.avail_out = room;
        const int status = BZ2_bzDecompress(&stream_);
        step.consumed = input - stream_.avail_in;
        step.produced = room - stream_.avail_out;
        if (status == BZ_STREAM_END)
            step.status = Status::End;
        else if (status == BZ_MEM_ERROR)
            throw std::bad_alloc();
        else if (status != BZ_OK)
            step.status = Status::Broken;
        return step;
    }


private:
    void end()
    {
        if (ready_)
            BZ2_bzDecompressEnd(&stream_);
        ready_ = false;
    }

    bz_stream stream_{};
    bool ready_ = false;
};

// "BZh", the block size 1 to 9 (in 100 kB), and the first block's magic.
std::optional<std::size_t> bzip2Header(const std::uint8_t* b, std::size_t available)
{
    if (available < 10 || b[2] != 'h' || b[3] < '1' || b[3] > '9' ||
        std::memcmp(b + 4, "\x31\x41\x59\x26\x53\x59", 6) != 0)
        return std::nullopt;
    return 0;
}

std::unique_ptr<StreamDecoder> makeBzip2Decoder()
{
    return std::make_unique<Bzip2Decoder>();
}

}  // namespace

namespace formats {
extern const StreamFormat bzip2 = {
    .name = "bzip2",
    .opening = {0xffff, 0x425a},
    .header = bzip2Header,
    .headerBytes = 10,  // "BZh", the block size and the first block's magic
    .makeDecoder = makeBzip2Decoder,
};
}  // namespace formats

}  // namespace quarrow

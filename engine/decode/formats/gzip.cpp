// Gzip members: 1f 8b, deflate, and flags without their reserved bits.
#include "decode/deflate_decoder.h"
#include "decode/stream_format.h"

namespace quarrow {
namespace {

constexpr unsigned kDeflated = 8;

std::optional<std::size_t> gzipHeader(const std::uint8_t* b, std::size_t available)
{
    if (available < 4 || b[2] != kDeflated || (b[3] & 0xe0) != 0)
        return std::nullopt;
    return 0;
}

std::unique_ptr<StreamDecoder> makeGzipDecoder()
{
    return makeDeflateDecoder(DeflateWrapping::Gzip);
}

}  // namespace

namespace formats {
extern const StreamFormat gzip = {
    .name = "gzip",
    .opening = {0xffff, 0x1f8b},
    .header = gzipHeader,
    .headerBytes = 10,  // the fixed header
    .makeDecoder = makeGzipDecoder,
};
}  // namespace formats

}  // namespace quarrow

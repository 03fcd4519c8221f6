// Zlib streams, such as a PDF's FlateDecode streams or a PNG's zTXt chunks:
// two header bytes and deflate data. The header is only two bytes, so random
// bytes pass it often; the trial decode behind it weeds them out.
#include "decode/deflate_decoder.h"
#include "decode/stream_format.h"

namespace quarrow {
namespace {

// The opening pair says all: method 8, a window of at most 32 KiB, no preset
// dictionary, and the pair a multiple of 31.
std::optional<std::size_t> zlibHeader(const std::uint8_t*, std::size_t)
{
    return 0;
}

std::unique_ptr<StreamDecoder> makeZlibDecoder()
{
    return makeDeflateDecoder(DeflateWrapping::Zlib);
}

}  // namespace

namespace formats {
extern const StreamFormat zlib = {
    .name = "zlib",
    .opening = {0x8f20, 0x0800, 31},
    .header = zlibHeader,
    .headerBytes = 2,  // the two header bytes
    .makeDecoder = makeZlibDecoder,
};
}  // namespace formats

}  // namespace quarrow

// Zip members stored with deflate: a local header, then raw deflate data.
// The header stays in the output as it is; only the member's data is decoded.
#include "decode/deflate_decoder.h"
#include "decode/stream_format.h"

namespace quarrow {
namespace {

constexpr std::size_t kLocalHeaderSize = 30;
constexpr unsigned kDeflated = 8;

unsigned le16(const std::uint8_t* p)
{
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}

// "PK\3\4", deflated and not encrypted; the data follows the file name and
// the extra field.
std::optional<std::size_t> zipHeader(const std::uint8_t* b, std::size_t available)
{
    if (available < kLocalHeaderSize || b[2] != 3 || b[3] != 4)
        return std::nullopt;
    if (le16(b + 8) != kDeflated || (le16(b + 6) & 1) != 0)
        return std::nullopt;
    return kLocalHeaderSize + le16(b + 26) + le16(b + 28);
}

std::unique_ptr<StreamDecoder> makeZipDecoder()
{
    return makeDeflateDecoder(DeflateWrapping::Raw);
}

}  // namespace

namespace formats {
extern const StreamFormat zip = {
    .name = "zip",
    .opening = {0xffff, 0x504b},
    .header = zipHeader,
    .headerBytes = 0,  // nothing of the local header is the stream's: its data starts past it
    .makeDecoder = makeZipDecoder,
};
}  // namespace formats

}  // namespace quarrow

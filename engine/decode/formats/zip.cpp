// Zip members stored with deflate: a local header, then raw deflate data.
// The header stays in the output as it is; only the member's data is decoded.
#include "base/little_endian.h"
#include "decode/deflate_decoder.h"
#include "decode/stream_format.h"

namespace quarrow {
namespace {

constexpr std::size_t kLocalHeaderSize = 30;
constexpr unsigned kDeflated = 8;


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

// The CRC-32 and size the member's data is held to: in the local header, or
// (flag bit 3, data written before its CRC was known) in the descriptor after it.
std::optional<DeflateCheck> zipCheck(const std::uint8_t* header, std::size_t size)
{
    if (size < kLocalHeaderSize)
        return std::nullopt;
    DeflateCheck check;
    check.inDescriptor = (le16(header + 6) & 8) != 0;
    check.crc = le32(header + 14);
    if (!check.inDescriptor && le32(header + 22) != 0xffffffff)
        check.size = le32(header + 22);
    return check;
}

std::unique_ptr<StreamDecoder> makeZipDecoder()
{
    return makeDeflateDecoder(DeflateWrapping::Raw, zipCheck);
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

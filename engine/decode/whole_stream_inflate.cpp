#include "decode/whole_stream_inflate.h"

#include "base/little_endian.h"
#include "decode/deflate_decoder.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <limits>

namespace quarrow {
namespace {

constexpr std::uint32_t kDescriptorSignature = 0x08074b50;

// The CRC-32 a zip member's data descriptor gives, when the bytes after the
// stream hold one.
std::optional<std::uint32_t> descriptorCrc(const std::uint8_t* after, std::size_t available)
{
    if (available < 4)
        return std::nullopt;
    if (le32(after) != kDescriptorSignature)
        return le32(after);
    if (available < 8)
        return std::nullopt;
    return le32(after + 4);
}

}  // namespace

struct WholeStreamInflater::State {
    inflate_state isal;
};

WholeStreamInflater::WholeStreamInflater() = default;
WholeStreamInflater::~WholeStreamInflater() = default;

std::optional<WholeStreamInflater::Inflated> WholeStreamInflater::inflate(DeflateWrapping wrapping,
                                                                          const std::optional<DeflateCheck>& check,
                                                                          const std::uint8_t* head, std::size_t headSize,
                                                                          const std::uint8_t* in, std::size_t inSize,
                                                                          std::size_t maxOutput)
{
    constexpr std::size_t kMaxPiece = std::numeric_limits<std::uint32_t>::max();
    if ((wrapping == DeflateWrapping::Raw && !check) || headSize > kMaxPiece || inSize > kMaxPiece)
        return std::nullopt;
    if (!state_)
        state_ = std::make_unique<State>();
    if (!output_)
        output_ = std::make_unique_for_overwrite<std::uint8_t[]>(kMaxOutput);
    inflate_state& s = state_->isal;
    isal_inflate_init(&s);
    switch (wrapping) {
    case DeflateWrapping::Raw:
        s.crc_flag = ISAL_GZIP_NO_HDR;  // the CRC-32 of the output, no header or trailer
        break;
    case DeflateWrapping::Zlib:
        s.crc_flag = ISAL_ZLIB;
        break;
    case DeflateWrapping::Gzip:
        s.crc_flag = ISAL_GZIP;
        break;
    }
    s.next_out = output_.get();
    s.avail_out = static_cast<std::uint32_t>(std::min(maxOutput, kMaxOutput));
    // The two pieces one after the other, as the library's streaming calls
    // take them: the bytes are decoded where they lie, not copied together.
    s.next_in = const_cast<std::uint8_t*>(head);
    s.avail_in = static_cast<std::uint32_t>(headSize);
    if (isal_inflate(&s) != ISAL_DECOMP_OK || s.block_state == ISAL_BLOCK_FINISH || s.avail_in != 0)
        return std::nullopt;  // an end inside the head is zlib's to find
    s.next_in = const_cast<std::uint8_t*>(in);
    s.avail_in = static_cast<std::uint32_t>(inSize);
    if (isal_inflate(&s) != ISAL_DECOMP_OK || s.block_state != ISAL_BLOCK_FINISH)
        return std::nullopt;
    // Whole bytes the decoder read ahead past the end are not the stream's.
    const std::size_t taken = inSize - s.avail_in;
    const std::size_t unread = static_cast<std::size_t>(std::max(s.read_in_length, 0)) / 8;
    if (unread > taken || s.tmp_in_size > 0)
        return std::nullopt;
    const std::size_t end = taken - unread;
    const std::size_t produced = static_cast<std::size_t>(s.next_out - output_.get());
    std::size_t lookedAt = end;
    if (wrapping == DeflateWrapping::Raw) {
        std::optional<std::uint32_t> crc = check->crc;
        if (check->inDescriptor) {
            crc = descriptorCrc(in + end, inSize - end);
            lookedAt += inSize - end >= 4 && le32(in + end) == kDescriptorSignature ? 8 : 4;
        }
        if (!crc || *crc != s.crc || (check->size && *check->size != produced))
            return std::nullopt;
    }
    return Inflated{output_.get(), produced, end, lookedAt};
}

}  // namespace quarrow

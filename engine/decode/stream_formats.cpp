#include "decode/stream_format.h"

#include <iterator>

// The formats looked for, one line each, in the order they are tried at one
// position; formats/<name>.cpp defines quarrow::formats::<name>.
#define QUARROW_STREAM_FORMATS(FORMAT) \
    FORMAT(zip)                        \
    FORMAT(gzip)                       \
    FORMAT(zlib)                       \
    FORMAT(xz)                         \
    FORMAT(zstd)                       \
    FORMAT(bzip2)

namespace quarrow {

namespace formats {
#define QUARROW_DECLARE_FORMAT(name) extern const StreamFormat name;
QUARROW_STREAM_FORMATS(QUARROW_DECLARE_FORMAT)
#undef QUARROW_DECLARE_FORMAT
}  // namespace formats

namespace {

#define QUARROW_LIST_FORMAT(name) &formats::name,
const StreamFormat* const kStreamFormats[] = {QUARROW_STREAM_FORMATS(QUARROW_LIST_FORMAT)};
#undef QUARROW_LIST_FORMAT

}  // namespace

std::span<const StreamFormat* const> streamFormats()
{
    return kStreamFormats;
}

bool pairMayOpen(const std::uint8_t* p)
{
    const unsigned pair = (static_cast<unsigned>(p[0]) << 8) | p[1];
    for (const StreamFormat* format : kStreamFormats) {
        if (format->opening.matches(pair))
            return true;
    }
    return false;
}

}  // namespace quarrow

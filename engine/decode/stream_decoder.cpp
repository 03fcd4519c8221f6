/*
 * Each StreamFormat enumerator is mapped by a switch to its container name, to the bytes from a
 * stream's first byte that never start another stream, and to a new decoder not yet begun; zip,
 * gzip and zlib all share the deflate decoder.
 */
#include "decode/stream_decoder.h"

namespace quarrow {

const char* formatName(StreamFormat format)
{
    switch (format) {
    case StreamFormat::Zip:
        return "zip";
    case StreamFormat::Gzip:
        return "gzip";
    case StreamFormat::Zlib:
        return "zlib";
    case StreamFormat::Xz:
        return "xz";
    case StreamFormat::Zstd:
        return "zstd";
    case StreamFormat::Bzip2:
        return "bzip2";
    }
    // Reached only for a value outside the listed enumerators, which gets an empty name.
    return "";
}

std::size_t headerBytes(StreamFormat format)
{
    switch (format) {
    case StreamFormat::Zip:
        return 0;  // its data starts past the local header
    case StreamFormat::Gzip:
        // The fixed part of a gzip header is ten bytes.
        return 10;
    case StreamFormat::Zlib:
        return 2;
    case StreamFormat::Xz:
        return 12;
    case StreamFormat::Zstd:
        return 4;
    case StreamFormat::Bzip2:
        return 10;  // "BZh", the block size, and the first block's magic
    }
    return 0;
}

std::unique_ptr<StreamDecoder> makeStreamDecoder(StreamFormat format)
{
    switch (format) {
    case StreamFormat::Zip:
    case StreamFormat::Gzip:
    case StreamFormat::Zlib:
        return makeDeflateDecoder();
    case StreamFormat::Xz:
        return makeXzDecoder();
    case StreamFormat::Zstd:
        return makeZstdDecoder();
    case StreamFormat::Bzip2:
        return makeBzip2Decoder();
    }
    // A value outside the listed enumerators gets no decoder, so a caller must handle null.
    return nullptr;
}

}  // namespace quarrow

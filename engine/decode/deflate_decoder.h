#pragma once
// Deflate data, as three formats wrap it: a zip member's raw deflate, a zlib
// stream and a gzip member. Shared by their format files.
//
// zlib decodes every stream in chunks, and is the reference for damage: what
// a broken stream gives, where its damaged block starts. A stream that lies
// whole in the input at hand, and decodes cleanly with a matching check
// value, is inflated by ISA-L instead (decode/whole_stream_inflate.h), which
// gives the same bytes faster; anything else goes on with zlib.

#include "decode/stream_decoder.h"
#include "decode/whole_stream_inflate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace quarrow {

enum class DeflateWrapping { Raw, Zlib, Gzip };

// Reads a raw stream's check from the bytes before its data (a zip member's
// local header); nothing when they give none.
using DeflateCheckReader = std::optional<DeflateCheck> (*)(const std::uint8_t* header, std::size_t size);

std::unique_ptr<StreamDecoder> makeDeflateDecoder(DeflateWrapping wrapping, DeflateCheckReader readCheck = nullptr);

// zlib alone, for every stream: the reference the faster decoder is held to.
std::unique_ptr<StreamDecoder> makeReferenceDeflateDecoder(DeflateWrapping wrapping);

// Makes makeDeflateDecoder give the reference from now on (or not), so a
// test can run the whole scan both ways. Not for use while scans run.
void useReferenceInflate(bool reference);

}  // namespace quarrow

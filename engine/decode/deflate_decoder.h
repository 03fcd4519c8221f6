#pragma once
// Deflate data with zlib, as three formats wrap it: a zip member's raw
// deflate, a zlib stream and a gzip member. Shared by their format files.

#include "decode/stream_decoder.h"

#include <memory>

namespace quarrow {

enum class DeflateWrapping { Raw, Zlib, Gzip };

std::unique_ptr<StreamDecoder> makeDeflateDecoder(DeflateWrapping wrapping);

}  // namespace quarrow

#pragma once
// Where quarrow-scan reads and writes: the input by path (`-` standard
// input), the output to standard output or a file of the user's.

#include "io/byte_source.h"

#include <memory>
#include <optional>
#include <string>

namespace quarrow::cli {

// Throws quarrow::Error with the I/O message.
std::unique_ptr<ByteSource> openInput(const std::string& path);

// Standard output when there is no path or it is `-`; otherwise the file,
// created or emptied. Throws quarrow::Error with the I/O message.
int openOutput(const std::optional<std::string>& path);

// Closes what openOutput opened (never standard output); throws on failure.
void closeOutput(int descriptor);

}  // namespace quarrow::cli

#pragma once
// What a path names when it is read as a disk image: which format, and the
// files that make it up in order. Deciding needs only the path and the first
// bytes; nothing is read as media here.

#include <string>
#include <vector>

namespace quarrow {

enum class ImageFormat { Raw, SplitRaw, Ewf };

struct ImageSpec {
    ImageFormat format = ImageFormat::Raw;
    std::vector<std::string> segments;  // the files, first one first
};

// "raw", "split raw" or "EWF".
const char* imageFormatName(ImageFormat format);

// Whether the file begins with the EWF signature (E01 or Ex01). False for a
// file that cannot be read.
bool hasEwfSignature(const std::string& path);

// The image that `path` begins: EWF by its signature (with its segment files
// .E02, ...), a split raw image when the name ends in a number of three or
// more digits and the next numbers exist (disk.001, disk.002, ...), else the
// one raw file. Throws quarrow::Error when the file cannot be opened.
ImageSpec describeImage(const std::string& path);

}  // namespace quarrow

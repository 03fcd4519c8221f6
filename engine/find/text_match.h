#pragma once
// One find inside a run of text, before it is placed in the file.

#include "find/find_kind.h"

#include <cstddef>
#include <string>

namespace quarrow {

struct TextMatch {
    FindKind kind;
    std::size_t begin = 0;  // text bytes [begin, end) hold the find
    std::size_t end = 0;
    std::string value;   // usually the text itself; a PEM block's lines joined
    std::string detail;  // what it is beyond its kind: "sha256-like", "visa", "CERTIFICATE"...
};

}  // namespace quarrow

#pragma once
// What the kinds share while they look at text: the public suffix list, a
// scratch buffer for decoded bytes, and a count of the characters looked at,
// which the tests read to see that no input makes the work grow faster than
// the input.

#include "find/public_suffixes.h"

#include <cstdint>
#include <string>

namespace quarrow {

struct FindContext {
    std::uint64_t work = 0;
    PublicSuffixes suffixes;
    std::string decoded;  // bytes a kind decodes (base64, base58); its own between calls
};

}  // namespace quarrow

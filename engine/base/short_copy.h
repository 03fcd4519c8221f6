#pragma once
// Copies of a few bytes without a call: the texts of strings and the pieces
// of an output line are mostly shorter than a call to memcpy is long. Two
// moves of a fixed width that overlap in the middle cover every length from
// that width to twice it, and read nothing outside the bytes.

#include <cstddef>
#include <cstring>

namespace quarrow {

// Copies `n` bytes from `from` to `to` (not overlapping) and returns the
// end of the copy.
inline char* copyShort(char* to, const char* from, std::size_t n)
{
    if (n >= 16) {
        for (std::size_t i = 0; i + 16 < n; i += 16)
            std::memcpy(to + i, from + i, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
    return to + n;
}

}  // namespace quarrow

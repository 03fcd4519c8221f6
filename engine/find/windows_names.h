#pragma once
// The names after a separator in a Windows path or registry key, shared by
// the path-windows and registry kinds.

#include <cstddef>
#include <string_view>

namespace quarrow {
struct FindContext;
}

namespace quarrow::detail {

// `text[at]` is a separator: '\\', and in a path '/' (in a registry key
// '/' is part of a name: "text/plain"). Reads separator and
// name, again and again, up to `limit`: a name is any characters Windows
// allows in one ("<>:\"/\\|?*" and control characters not) and may hold
// spaces, except the last name, which ends at its first space; sentence
// punctuation after the last name is left out. With `mayDouble`, the
// separators may all be written twice ("\\\\"), as C and JSON escape them. Returns the end of the last
// name when there are at least `minNames`, else 0.
std::size_t windowsNamesEnd(std::string_view text, std::size_t at, std::size_t limit, int minNames,
                            bool slashSeparates, bool mayDouble, FindContext& context);

}  // namespace quarrow::detail

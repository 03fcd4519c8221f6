#pragma once
// The strings table's filter: a plain substring, or a regular expression in
// RE2's syntax, whose matching time grows only with the text's length
// whatever the pattern (no backtracking), so no pattern typed into the
// filter can hold the window. Strings hold one byte per character, shown as
// Latin-1; the filter matches them as such.

#include "text/scripts.h"

#include <cstdint>
#include "base/file_place.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quarrow::core {

struct StringsFilter {
    std::string text;  // as typed, in UTF-8; empty: every string
    bool caseSensitive = false;
    bool regex = false;
    // Only strings whose main script is this one; kNoScript: any.
    ScriptCode script = kNoScript;
    // Only strings holding a find of one of these kinds (KindSet's bits,
    // find/find_kind.h); 0: any.
    std::uint32_t kinds = 0;
    // Over several files or a mapped disk image: only strings whose File
    // cell holds `file` (byte for byte), and whose bytes are in `state`
    // (Unknown: any).
    std::string file = {};
    FsState state = FsState::Unknown;
    // The text is typed in, so it needs a matcher; the others do not.
    bool matchesText() const { return !text.empty(); }
    bool any() const
    {
        return matchesText() || script != kNoScript || kinds != 0 || !file.empty() || state != FsState::Unknown;
    }
    bool operator==(const StringsFilter&) const = default;
};

class StringMatcher {
public:
    virtual ~StringMatcher() = default;

    // The matcher for a non-empty filter; nullptr when it is a pattern RE2
    // refuses, with the reason in `error` if given.
    static std::unique_ptr<StringMatcher> make(const StringsFilter& filter, std::string* error = nullptr);
    // The same for UTF-8 texts (charset runs): nullptr when RE2 refuses it.
    static std::unique_ptr<StringMatcher> makeForUtf8(const StringsFilter& filter);

    // True when the text holds the substring or a match of the pattern.
    // Safe on one matcher from one thread at a time.
    virtual bool matches(std::string_view text) const = 0;
};

// Why RE2 refuses the filter's pattern; nothing for a plain substring or a
// pattern it takes.
std::optional<std::string> filterError(const StringsFilter& filter);

}  // namespace quarrow::core

#include "find/windows_names.h"

#include "find/find_context.h"

namespace quarrow::detail {
namespace {

bool nameChar(char c, bool slashSeparates)
{
    if (c == '/')
        return !slashSeparates;
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f)
        return false;
    switch (c) {
    case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*':
        return false;
    default:
        return true;
    }
}

}  // namespace

std::size_t windowsNamesEnd(std::string_view text, std::size_t at, std::size_t limit, int minNames,
                            bool slashSeparates, bool mayDouble, FindContext& context)
{
    const auto separator = [slashSeparates](char c) { return c == '\\' || (slashSeparates && c == '/'); };
    // Separators written doubled, as in C or JSON ("C:\\dir\\file"), are
    // doubled throughout; "\\t\\r\\n" and "\\x21-\\x7E" are escapes, not a path.
    const std::size_t width = mayDouble && at + 1 < limit && separator(text[at + 1]) ? 2 : 1;
    int names = 0;
    std::size_t end = at;  // the end of the last whole name
    std::size_t pos = at;
    while (pos + width <= limit && separator(text[pos]) && separator(text[pos + width - 1])) {
        const std::size_t nameStart = pos + width;
        if (nameStart < limit && separator(text[nameStart]))
            break;
        std::size_t nameEnd = nameStart;
        while (nameEnd < limit && nameChar(text[nameEnd], slashSeparates))
            ++nameEnd;
        if (nameEnd == nameStart || text[nameStart] == ' ')
            break;
        if (nameEnd < limit && separator(text[nameEnd]) && text[nameEnd - 1] != ' ') {
            // An inner name, spaces and all (but Windows names neither start
            // nor end with one).
            ++names;
            end = nameEnd;
            pos = nameEnd;
            continue;
        }
        // The last name: up to its first space, without a sentence's end.
        std::size_t last = nameStart;
        while (last < nameEnd && text[last] != ' ')
            ++last;
        while (last > nameStart && (text[last - 1] == '.' || text[last - 1] == ',' || text[last - 1] == ';' ||
                                    text[last - 1] == ')' || text[last - 1] == ']' || text[last - 1] == '\'' ||
                                    text[last - 1] == '`'))
            --last;
        if (last > nameStart) {
            ++names;
            end = last;
        }
        break;
    }
    context.work += (end > at ? end : at) - at + 1;
    return names >= minNames ? end : 0;
}

}  // namespace quarrow::detail

// guid: 8-4-4-4-12 hex digits, in braces or not, as a word of its own, with
// letters of one case.
#include "find/char_classes.h"
#include "find/find_context.h"
#include "find/find_kinds.h"

namespace quarrow {
namespace {

using detail::isHex;
using detail::isWordChar;

// Finds GUIDs by cutting the text into maximal runs of hex digits, dashes and braces and keeping
// each run that stands as a word of its own and has the 8-4-4-4-12 shape. findGuid walks the runs
// left to right and hands each to isGuid. isGuid strips one pair of braces from a 38-character
// run, wants dashes at 8, 13, 18 and 23 and hex digits everywhere else, and rejects letters of
// both cases.
bool inToken(char c) { return isHex(c) || c == '-' || c == '{' || c == '}'; }

bool isGuid(std::string_view token)
{
    if (token.size() == 38) {
        if (token.front() != '{' || token.back() != '}')
            return false;
        // A run with only one brace is 37 characters long and fails the length test below.
        token = token.substr(1, 36);
    }
    if (token.size() != 36)
        return false;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? token[i] != '-' : !isHex(token[i]))
            return false;
    }
    return detail::singleCase(token);
}

void findGuid(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
{
    context.work += text.size();
    for (std::size_t i = 0; i < text.size();) {
        if (!inToken(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && inToken(text[end]))
            ++end;
        const std::string_view token = text.substr(i, end - i);
        // A run glued to a word character, as in "x" followed by a GUID, belongs to a longer word.
        const bool ownWord = (i == 0 || !isWordChar(text[i - 1])) && (end == text.size() || !isWordChar(text[end]));
        if (ownWord && isGuid(token))
            out.push_back({FindKind::Guid, i, end, std::string(token), {}});
        i = end;
    }
}

constexpr Trigger kTriggers[] = {{"[0-9A-Fa-f{}-]{36}", false, {inToken, 36}}};

}  // namespace

extern const KindDefinition kGuidKind;
const KindDefinition kGuidKind{FindKind::Guid, "guid", "GUIDs and UUIDs: 8-4-4-4-12 hex digits, with or without braces",
                               kTriggers, findGuid, "-"};

}  // namespace quarrow

// mac: six pairs of hex digits joined by ':' or by '-', the same throughout,
// as a word of its own, letters of one case, not all zeros.
#include "find/char_classes.h"
#include "find/find_context.h"
#include "find/find_kinds.h"

namespace quarrow {
namespace {

using detail::isHex;
using detail::isWordChar;

// The scan takes each maximal run of these characters, so "aa:bb:cc:dd:ee:ff:01" is one
// 20-character token that fails the length check rather than giving its first 17 characters.
bool inToken(char c) { return isHex(c) || c == ':' || c == '-'; }

bool isMacAddress(std::string_view token)
{
    if (token.size() != 17)
        return false;
    // The first separator sets the style: every position i with i % 3 == 2 (2, 5, 8, 11, 14) must
    // hold that same character, so "aa:bb-cc:dd:ee:ff" fails.
    const char separator = token[2];
    if (separator != ':' && separator != '-')
        return false;
    bool nonZero = false;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (i % 3 == 2) {
            if (token[i] != separator)
                return false;
        } else if (!isHex(token[i])) {
            return false;
        } else {
            // Any hex digit other than '0' marks the address as non-zero, so "00:00:00:00:00:00"
            // is refused.
            nonZero = nonZero || token[i] != '0';
        }
    }
    return nonZero && detail::singleCase(token);
}

void findMac(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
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
        const bool ownWord = (i == 0 || !isWordChar(text[i - 1])) && (end == text.size() || !isWordChar(text[end]));
        if (ownWord && isMacAddress(token))
            out.push_back({FindKind::Mac, i, end, std::string(token), {}});
        // The whole run is skipped whether it matched or not, so no match starts inside a longer
        // token.
        i = end;
    }
}

constexpr Trigger kTriggers[] = {{"[0-9A-Fa-f:-]{17}", false, {inToken, 17}}};

}  // namespace

extern const KindDefinition kMacKind;
const KindDefinition kMacKind{FindKind::Mac, "mac", "MAC addresses: six hex pairs joined by ':' or '-'", kTriggers,
                              findMac, ":-"};

}  // namespace quarrow

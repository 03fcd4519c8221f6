// ipv6: every RFC 4291 form as a word of its own, with at least one decimal
// digit, letters of one case, and not "::" alone: names in program text such
// as "std::", "Add::Edge" or "dead::beef" are not addresses.
#include "find/char_classes.h"
#include "find/find_context.h"
#include "find/find_kinds.h"
#include "find/ip_address.h"

#include <algorithm>

namespace quarrow {
namespace {

using detail::isDigit;
using detail::isHex;
using detail::isWordChar;

bool inToken(char c) { return isHex(c) || c == ':' || c == '.'; }

// "::9", "8b::": one group of one or two digits next to "::" is what random
// bytes and program text make; addresses with one group are "::1" and
// prefixes such as "fe80::" and "ff02::".
bool loneShortGroup(std::string_view token)
{
    if (token == "::1" || token.find("::") == std::string_view::npos)
        return false;
    const auto colons = std::count(token.begin(), token.end(), ':');
    return colons == 2 && token.size() <= 4;
}

void findIpv6(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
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
        const std::size_t tokenEnd = end;
        if (text[end - 1] == '.')
            --end;
        const std::string_view token = text.substr(i, end - i);
        const bool ownWord = (i == 0 || !isWordChar(text[i - 1])) && (tokenEnd == text.size() || !isWordChar(text[tokenEnd]));
        if (ownWord && token.size() >= 3 && std::any_of(token.begin(), token.end(), isDigit) &&
            detail::singleCase(token) && !loneShortGroup(token) && isIpv6Address(token))
            out.push_back({FindKind::Ipv6, i, end, std::string(token), {}});
        i = tokenEnd;
    }
}

constexpr Trigger kTriggers[] = {
    {"::"},
    // Eight groups and seven colons, at least.
    {"[0-9A-Fa-f:.]{15}", false, {inToken, 15}},
};

}  // namespace

extern const KindDefinition kIpv6Kind;
const KindDefinition kIpv6Kind{FindKind::Ipv6, "ipv6", "IPv6 addresses in every RFC 4291 form, compressed or with an IPv4 tail",
                               kTriggers, findIpv6, ":"};

}  // namespace quarrow

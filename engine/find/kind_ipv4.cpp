// ipv4: four parts of 0 to 255, as a word of its own. Not a version: not
// five parts (1.2.3.4.5), not glued to letters (v1.2.3.4, 1.2.3.4a), not after
// a word that names a version ("version 1.2.3.4"), not before "-beta" or "+".
#include "find/char_classes.h"
#include "find/find_context.h"
#include "find/find_kinds.h"
#include "find/ip_address.h"

#include <algorithm>
#include <array>

namespace quarrow {
namespace {

using detail::isAlpha;
using detail::isDigit;
using detail::isWordChar;
using detail::lowered;

bool inToken(char c) { return isDigit(c) || c == '.'; }

// The word just before `at`, across at most two of " :=", names a version.
bool afterVersionWord(std::string_view text, std::size_t at)
{
    std::size_t end = at;
    for (int gaps = 0; gaps < 2 && end > 0 && (text[end - 1] == ' ' || text[end - 1] == ':' || text[end - 1] == '=');
         ++gaps)
        --end;
    std::size_t start = end;
    while (start > 0 && end - start < 10 && isAlpha(text[start - 1]))
        --start;
    if (start == end || (start > 0 && isAlpha(text[start - 1])))
        return false;
    std::array<char, 10> word{};
    std::transform(text.begin() + static_cast<std::ptrdiff_t>(start), text.begin() + static_cast<std::ptrdiff_t>(end),
                   word.begin(), lowered);
    const std::string_view w(word.data(), end - start);
    for (std::string_view name : {"version", "ver", "vers", "v", "rev", "revision", "release", "build", "firmware"}) {
        if (w == name)
            return true;
    }
    return false;
}

// Object identifiers of X.500 and of the Internet ("2.5.29.14", "1.3.6.1")
// are four numbers too, as are PDF numbers such as "0.2.11.2"; addresses
// in 0.0.0.0/8 other than 0.0.0.0 itself are not written in practice.
bool looksLikeIdentifier(std::string_view address)
{
    if (address.starts_with("0.") && address != "0.0.0.0")
        return true;
    return address.starts_with("2.5.") || address.starts_with("1.3.6.");
}

bool versionAround(std::string_view text, std::size_t begin, std::size_t end)
{
    if (begin > 0) {
        const char before = text[begin - 1];
        if (isWordChar(before))
            return true;
        if (before == '-' && begin > 1 && isAlpha(text[begin - 2]))
            return true;  // "package-1.2.3.4"
    }
    if (end < text.size()) {
        const char after = text[end];
        if (isWordChar(after) || after == '+')
            return true;
        if (after == '-' && end + 1 < text.size() && isAlpha(text[end + 1]))
            return true;  // "1.2.3.4-beta"
    }
    return afterVersionWord(text, begin);
}

void findIpv4(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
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
        // A full stop ending a sentence is not part of the address.
        if (end - i > 7 && text[end - 1] == '.' && text[end - 2] != '.')
            --end;
        const std::string_view token = text.substr(i, end - i);
        if (token.size() >= 7 && isIpv4Address(token) && !looksLikeIdentifier(token) && !versionAround(text, i, end))
            out.push_back({FindKind::Ipv4, i, end, std::string(token), {}});
        i = tokenEnd;
    }
}

constexpr Trigger kTriggers[] = {{"[0-9.]{7}", false, {inToken, 7}}};

}  // namespace

extern const KindDefinition kIpv4Kind;
const KindDefinition kIpv4Kind{FindKind::Ipv4, "ipv4", "IPv4 addresses: four parts of 0 to 255, not version numbers",
                               kTriggers, findIpv4, "."};

}  // namespace quarrow

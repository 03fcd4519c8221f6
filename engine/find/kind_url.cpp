// url: http, https, ftp and file URLs and bare "www." ones. The scheme and
// authority follow RFC 3986: an optional user part, then a host that is a
// name under a real top-level domain, "localhost", an IPv4 address or an IPv6
// one in brackets, then an optional port; path, query and fragment take the
// characters RFC 3986 allows, and the punctuation a sentence puts after a URL
// is trimmed.
#include "find/char_classes.h"
#include "find/domain_name.h"
#include "find/find_context.h"
#include "find/find_kinds.h"
#include "find/ip_address.h"

#include <algorithm>
#include <array>

namespace quarrow {
namespace {

using detail::isAlnum;
using detail::isDigit;
using detail::lowered;

constexpr std::size_t kMaxUrl = 4096;
constexpr std::size_t kMaxUserInfo = 128;
constexpr std::size_t kMaxHost = 253;

bool urlChar(char c)
{
    if (isAlnum(c))
        return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case ':': case '/': case '?': case '#': case '[': case ']': case '@':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
    case '%':
        return true;
    default:
        return false;
    }
}

bool hostChar(char c) { return isAlnum(c) || c == '-' || c == '.'; }

bool startsWithCaseless(std::string_view text, std::size_t at, std::string_view prefix)
{
    if (text.size() - at < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lowered(text[at + i]) != prefix[i])
            return false;
    }
    return true;
}

enum class Start { None, Web, File, Www };

// The URL beginning at `at`, if one does: its scheme's kind and the length of
// what comes before the authority.
Start startAt(std::string_view text, std::size_t at, std::size_t& prefix)
{
    for (std::string_view scheme : {"http://", "https://", "ftp://"}) {
        if (startsWithCaseless(text, at, scheme)) {
            prefix = scheme.size();
            return Start::Web;
        }
    }
    if (startsWithCaseless(text, at, "file://")) {
        prefix = 7;
        return Start::File;
    }
    // A bare "www." starts a word.
    if (startsWithCaseless(text, at, "www.") && (at == 0 || (!isAlnum(text[at - 1]) && text[at - 1] != '.' &&
                                                              text[at - 1] != '-' && text[at - 1] != '/'))) {
        prefix = 0;
        return Start::Www;
    }
    return Start::None;
}

bool hostIsValid(std::string_view host, Start start, FindContext& context)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return start != Start::Www && isIpv6Address(host.substr(1, host.size() - 2));
    std::array<char, 16> lower{};
    if (host.size() == 9) {
        std::transform(host.begin(), host.end(), lower.begin(), lowered);
        if (std::string_view(lower.data(), 9) == "localhost")
            return start != Start::Www;
    }
    if (start != Start::Www && isIpv4Address(host))
        return true;
    if (start == Start::Www && labelCount(host) < 3)
        return false;
    return isDomainName(host, HostSetting::Marked, context);
}

// Where the authority (user part, host, port) ending at the first of "/?#"
// ends, when it is well formed; 0 when not. `at` is its first character.
std::size_t authorityEnd(std::string_view text, std::size_t at, Start start, FindContext& context)
{
    std::size_t limit = std::min(text.size(), at + kMaxUserInfo + kMaxHost + 8);
    std::size_t hostStart = at;
    // A user part ends at '@' before any of "/?#" (and an IPv6 bracket).
    if (start == Start::Web) {
        for (std::size_t i = at; i < limit && i < at + kMaxUserInfo; ++i) {
            const char c = text[i];
            if (c == '@') {
                hostStart = i + 1;
                break;
            }
            if (!urlChar(c) || c == '/' || c == '?' || c == '#' || c == '[')
                break;
        }
    }
    std::size_t hostEnd = hostStart;
    if (hostEnd < text.size() && text[hostEnd] == '[') {
        const std::size_t close = text.find(']', hostEnd);
        if (close == std::string_view::npos || close - hostEnd > 46)
            return 0;
        hostEnd = close + 1;
    } else {
        while (hostEnd < limit && hostChar(text[hostEnd]))
            ++hostEnd;
        // A host ending a sentence: "see www.example.com."
        while (hostEnd > hostStart && (text[hostEnd - 1] == '.' || text[hostEnd - 1] == '-') &&
               (hostEnd == text.size() || !urlChar(text[hostEnd]) || text[hostEnd] == '.'))
            --hostEnd;
    }
    context.work += hostEnd - at;
    if (start == Start::File && hostEnd == hostStart) {
        // file:///path: no host, and a path must follow.
        const bool path = hostEnd + 1 < text.size() && text[hostEnd] == '/' &&
                          (isAlnum(text[hostEnd + 1]) || text[hostEnd + 1] == '.' || text[hostEnd + 1] == '_' ||
                           text[hostEnd + 1] == '~' || text[hostEnd + 1] == '%');
        return path ? hostEnd : 0;
    }
    if (hostEnd == hostStart || !hostIsValid(text.substr(hostStart, hostEnd - hostStart), start, context))
        return 0;
    std::size_t end = hostEnd;
    if (end < text.size() && text[end] == ':' && start != Start::Www) {
        std::size_t digits = end + 1;
        while (digits < text.size() && digits - end <= 6 && isDigit(text[digits]))
            ++digits;
        if (digits - end - 1 >= 1 && digits - end - 1 <= 5)
            end = digits;
    }
    if (end < text.size() && urlChar(text[end]) && text[end] != '/' && text[end] != '?' && text[end] != '#')
        return 0;  // "http://example.com:port" or a host glued to more
    return end;
}

// Trims what a sentence puts after a URL: full stops, commas and the like,
// quotes, and closing brackets that close nothing inside it.
std::size_t trimmedEnd(std::string_view text, std::size_t begin, std::size_t end, std::size_t minimum)
{
    while (end > minimum) {
        const char c = text[end - 1];
        if (c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == '\'' || c == '*') {
            --end;
            continue;
        }
        if (c == ')' || c == ']') {
            const char open = c == ')' ? '(' : '[';
            const auto url = text.substr(begin, end - begin);
            if (std::count(url.begin(), url.end(), open) < std::count(url.begin(), url.end(), c)) {
                --end;
                continue;
            }
        }
        break;
    }
    return end;
}

void findUrl(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
{
    context.work += text.size();
    for (std::size_t i = 0; i < text.size();) {
        const char c = lowered(text[i]);
        std::size_t prefix = 0;
        const Start start = (c == 'h' || c == 'f' || c == 'w') ? startAt(text, i, prefix) : Start::None;
        if (start == Start::None) {
            ++i;
            continue;
        }
        const std::size_t authority = authorityEnd(text, i + prefix, start, context);
        if (authority == 0) {
            ++i;
            continue;
        }
        std::size_t end = authority;
        const std::size_t limit = std::min(text.size(), i + kMaxUrl);
        // A closing bracket that closes nothing in the URL ends it: "(see
        // http://example.com/a)", and PDF text such as "(http://x/y)-600(z)".
        int parens = 0, brackets = 0;
        for (; end < limit && urlChar(text[end]); ++end) {
            const char p = text[end];
            parens += p == '(' ? 1 : p == ')' ? -1 : 0;
            brackets += p == '[' ? 1 : p == ']' ? -1 : 0;
            if (parens < 0 || brackets < 0)
                break;
        }
        context.work += end - authority;
        end = trimmedEnd(text, i, end, authority);
        out.push_back({FindKind::Url, i, end, std::string(text.substr(i, end - i)), {}});
        i = end;
    }
}

constexpr Trigger kTriggers[] = {
    {"https?://", true},
    {"ftp://", true},
    {"file://", true},
    {"www\\.[A-Za-z0-9]", true},
};

}  // namespace

extern const KindDefinition kUrlKind;
const KindDefinition kUrlKind{FindKind::Url, "url",
                              "web and file addresses: http, https, ftp, file and bare www. URLs with a valid host",
                              kTriggers, findUrl, ":."};

}  // namespace quarrow

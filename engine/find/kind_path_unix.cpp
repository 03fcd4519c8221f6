// path-unix: absolute paths of at least two parts ("/usr/lib", "/proc/%d/maps"),
// starting a word (not the "//" of a URL, not the middle of "a/b"), with a
// part of two letters or more somewhere (not "/%s/%s") and no part that looks
// like a piece of base64 ("/9j/4AAQSkZJRgABAQAAAQ").
#include "find/char_classes.h"
#include "find/find_context.h"
#include "find/find_kinds.h"

#include <algorithm>

namespace quarrow {
namespace {

using detail::isAlnum;
using detail::isAlpha;
using detail::isDigit;
using detail::isLower;
using detail::isUpper;

constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kMaxPart = 255;

bool partChar(char c)
{
    return isAlnum(c) || c == '.' || c == '_' || c == '-' || c == '~' || c == '%' || c == '+' || c == '@' ||
           c == ',' || c == '=';
}

// What may stand before a path: the start, a space, a quote, a bracket, or
// the separator of a list or a setting ("PATH=/usr/bin:/bin").
bool mayPrecede(char c)
{
    switch (c) {
    case ' ': case '\t': case '"': case '\'': case '`': case '(': case '[': case '{': case '<': case '=': case ':':
    case ',': case ';': case '>': case '|':
        return true;
    default:
        return false;
    }
}

bool looksLikeBase64(std::string_view part)
{
    if (part.size() < 16)
        return false;
    bool lower = false, upper = false, digit = false;
    for (char c : part) {
        if (!isAlnum(c) && c != '+')
            return false;
        lower = lower || isLower(c);
        upper = upper || isUpper(c);
        digit = digit || isDigit(c);
    }
    return lower && upper && digit;
}

// Random bytes make "/D/wW" or "/P1+/KA" a few times a MiB: a path's first
// name begins with a letter, a digit, '.' or '_', one name has three
// characters or more, and the names hold four letters between them.
bool looksReal(std::string_view path)
{
    const char first = path.size() > 1 ? path[1] : '\0';
    if (!(isAlnum(first) || first == '.' || first == '_'))
        return false;
    // PDF name arrays ("/A/B/C/comma/d") are mostly names of one letter.
    std::size_t longest = 0, run = 0, parts = 0, single = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (i > 0) {
                ++parts;
                single += run == 1 ? 1 : 0;
            }
            run = 0;
            continue;
        }
        ++run;
        longest = std::max(longest, run);
    }
    if (parts >= 3 && 2 * single > parts)
        return false;
    return longest >= 3 && std::count_if(path.begin(), path.end(), isAlpha) >= 4;
}

void findPathUnix(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
{
    context.work += text.size();
    for (std::size_t i = text.find('/'); i != std::string_view::npos; i = text.find('/', i + 1)) {
        if (i > 0 && !mayPrecede(text[i - 1]))
            continue;
        // Parts: "/" and one or more part characters, again and again.
        std::size_t end = i;
        int parts = 0;
        bool named = false, base64 = false, tooLong = false;
        while (end < text.size() && text[end] == '/' && end + 1 < text.size() && partChar(text[end + 1])) {
            std::size_t partEnd = end + 1;
            while (partEnd < text.size() && partChar(text[partEnd]) && partEnd - end <= kMaxPart + 1)
                ++partEnd;
            const std::string_view part = text.substr(end + 1, partEnd - end - 1);
            ++parts;
            named = named || std::count_if(part.begin(), part.end(), isAlpha) >= 2;
            base64 = base64 || looksLikeBase64(part);
            tooLong = tooLong || part.size() > kMaxPart || partEnd - i > kMaxPath;
            end = partEnd;
            if (tooLong)
                break;
        }
        context.work += end - i;
        // A path ending in "/" keeps it.
        if (end < text.size() && text[end] == '/' && parts > 0)
            ++end;
        if (parts >= 2 && named && !base64 && !tooLong && looksReal(text.substr(i, end - i)) &&
            (end == text.size() || !(text[end] == '/' || text[end] == '\\'))) {
            // A sentence's full stop or comma is not part of the last name
            // ("see /etc/ssl/certs/."), though ".." is.
            std::size_t kept = end;
            while (kept > i + 1 && (text[kept - 1] == '.' || text[kept - 1] == ',') && text[kept - 2] != '.')
                --kept;
            out.push_back({FindKind::PathUnix, i, kept, std::string(text.substr(i, kept - i)), {}});
        }
        // Paths do not overlap: the next one starts past this one.
        i = std::max(i, end == 0 ? 0 : end - 1);
    }
}

constexpr Trigger kTriggers[] = {
    {"[\\x00 \\t\"'`(\\[{<=:,;>|]/[A-Za-z0-9._~%+@,=-]+/[A-Za-z0-9._~%+@,=-]", false, {}, TriggerPass::Names}};

}  // namespace

extern const KindDefinition kPathUnixKind;
const KindDefinition kPathUnixKind{FindKind::PathUnix, "path-unix", "absolute Unix paths of at least two parts",
                                   kTriggers, findPathUnix, "/"};

}  // namespace quarrow

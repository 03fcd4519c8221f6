/*
 * Checks whether a whole string has the shape of an IPv4 or IPv6 address by splitting it on dots
 * and colons and counting the parts. isIpv6Address splits at its one "::" and lets countGroups
 * count each side, using isIpv4Address for a dotted tail.
 */
#include "find/ip_address.h"

#include "find/char_classes.h"

namespace quarrow {
namespace {

using detail::isDigit;
using detail::isHex;

// Counts the groups of one side of "::" (or of a whole address); false when
// one is malformed. Only the last piece of the last side may be an IPv4 address.
bool countGroups(std::string_view side, bool tailMayBeIpv4, int& groups)
{
    groups = 0;
    if (side.empty())
        return true;
    for (std::size_t start = 0;;) {
        const std::size_t colon = side.find(':', start);
        const bool last = colon == std::string_view::npos;
        const std::string_view piece = side.substr(start, last ? side.npos : colon - start);
        if (last && tailMayBeIpv4 && piece.find('.') != std::string_view::npos) {
            if (!isIpv4Address(piece))
                return false;
            groups += 2;
            return true;
        }
        // An empty piece, as from a leading, trailing or doubled colon, makes the side malformed.
        if (piece.empty() || piece.size() > 4)
            return false;
        for (char c : piece) {
            if (!isHex(c))
                return false;
        }
        ++groups;
        if (last)
            return true;
        start = colon + 1;
    }
}

}  // namespace

bool isIpv4Address(std::string_view text)
{
    int parts = 0;
    for (std::size_t start = 0;;) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        // Parts like "01" and "1234" are refused; "0" is the only part that may start with 0.
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part.front() == '0'))
            return false;
        int value = 0;
        for (char c : part) {
            if (!isDigit(c))
                return false;
            value = value * 10 + (c - '0');
        }
        // Stops at a fifth part instead of reading the rest of a long dotted string.
        if (value > 255 || ++parts > 4)
            return false;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts == 4;
}

bool isIpv6Address(std::string_view text)
{
    if (text.size() < 2 || text.size() > 45)
        return false;
    const std::size_t gap = text.find("::");
    if (gap == std::string_view::npos) {
        int groups = 0;
        return countGroups(text, true, groups) && groups == 8;
    }
    // A second "::" is refused, including the overlapping one in ":::".
    if (text.find("::", gap + 1) != std::string_view::npos)
        return false;
    int left = 0, right = 0;
    if (!countGroups(text.substr(0, gap), false, left) || !countGroups(text.substr(gap + 2), true, right))
        return false;
    // The "::" stands for at least one group, so the two sides hold seven at most: "1::8" gives 1
    // + 1.
    return left + right <= 7;
}

}  // namespace quarrow

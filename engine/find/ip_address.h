#pragma once
// The shapes of IP addresses, shared by the ipv4, ipv6 and url kinds.

#include <string_view>

namespace quarrow {

// Four parts of 0 to 255 in decimal, with no leading zeros except "0".
bool isIpv4Address(std::string_view text);

// Every form of RFC 4291 2.2: eight groups of 1 to 4 hex digits, one "::"
// standing for one or more groups of zeros, the last two groups written as
// an IPv4 address.
bool isIpv6Address(std::string_view text);

}  // namespace quarrow

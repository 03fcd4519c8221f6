// ethereum: 0x and 40 hex digits as a word of their own; when the letters
// are of both cases, the EIP-55 checksum (the case of each letter follows
// the Keccak-256 of the lower-case address) must hold. All zeros is the
// placeholder address, not one found.
#include "find/char_classes.h"
#include "find/digests.h"
#include "find/find_context.h"
#include "find/find_kinds.h"

#include <algorithm>
#include <array>

namespace quarrow {
namespace {

using detail::isAlnum;
using detail::isHex;
using detail::isUpper;
using detail::isWordChar;
using detail::lowered;

bool checksumHolds(std::string_view digits)
{
    std::array<char, 40> lower;
    std::transform(digits.begin(), digits.end(), lower.begin(), lowered);
    const Digest256 hash = keccak256(std::string_view(lower.data(), lower.size()));
    for (std::size_t i = 0; i < 40; ++i) {
        if (!detail::isAlpha(digits[i]))
            continue;
        const int nibble = (i % 2 == 0) ? hash[i / 2] >> 4 : hash[i / 2] & 0x0f;
        if (isUpper(digits[i]) != (nibble >= 8))
            return false;
    }
    return true;
}

void findEthereum(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
{
    context.work += text.size();
    for (std::size_t i = text.find('0'); i != std::string_view::npos && i + 42 <= text.size();
         i = text.find('0', i + 1)) {
        if (text[i + 1] != 'x' && text[i + 1] != 'X')
            continue;
        if (i > 0 && isWordChar(text[i - 1]))
            continue;
        const std::string_view digits = text.substr(i + 2, 40);
        if (!std::all_of(digits.begin(), digits.end(), isHex))
            continue;
        if (i + 42 < text.size() && isWordChar(text[i + 42]))
            continue;
        context.work += 42;
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; }))
            continue;
        if (!detail::singleCase(digits) && !checksumHolds(digits))
            continue;
        out.push_back({FindKind::Ethereum, i, i + 42, std::string(text.substr(i, 42)), {}});
        i += 41;
    }
}

// "0x" and forty hex digits: 42 characters of hex digits and x.
bool hexOrX(char c) { return isHex(c) || c == 'x' || c == 'X'; }

constexpr Trigger kTriggers[] = {{"[0-9A-Fa-fxX]{42}", false, {hexOrX, 42}}};

}  // namespace

extern const KindDefinition kEthereumKind;
const KindDefinition kEthereumKind{FindKind::Ethereum, "ethereum",
                                   "Ethereum addresses: 0x and 40 hex digits, EIP-55 checksum when in mixed case",
                                   kTriggers, findEthereum};

}  // namespace quarrow

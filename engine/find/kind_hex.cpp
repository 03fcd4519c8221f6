// hex: runs of 32 hex digits or more as a word of their own (or after "0x"),
// named by their length as the hashes they may be: md5-like (32), sha1-like
// (40), sha224-like (56), sha256-like (64), sha384-like (96), sha512-like
// (128). Not what programs write on purpose: letters of both cases, only
// letters or only digits, the same digit eight times running, six digits
// counting up or down ("0123456789abcdef", the hex alphabet itself), or four
// bytes doing so.
#include "find/char_classes.h"
#include "find/find_context.h"
#include "find/find_kinds.h"

#include <algorithm>

namespace quarrow {
namespace {

using detail::hexValue;
using detail::isAlnum;
using detail::isDigit;
using detail::isHex;
using detail::isWordChar;

constexpr std::size_t kMinDigits = 32;

std::string_view hashName(std::size_t digits)
{
    switch (digits) {
    case 32: return "md5-like";
    case 40: return "sha1-like";
    case 56: return "sha224-like";
    case 64: return "sha256-like";
    case 96: return "sha384-like";
    case 128: return "sha512-like";
    default: return {};
    }
}

bool looksMade(std::string_view digits)
{
    if (!detail::singleCase(digits))
        return true;
    const bool letters = std::any_of(digits.begin(), digits.end(), [](char c) { return !isDigit(c); });
    const bool decimal = std::any_of(digits.begin(), digits.end(), isDigit);
    if (!letters || !decimal)
        return true;
    // Bytes counting up or down, "000102030405...", a table's contents.
    for (std::size_t i = 0; i + 8 <= digits.size(); i += 2) {
        int step = 0;
        bool counting = true;
        for (std::size_t k = 0; k < 3 && counting; ++k) {
            const int a = hexValue(digits[i + 2 * k]) * 16 + hexValue(digits[i + 2 * k + 1]);
            const int b = hexValue(digits[i + 2 * k + 2]) * 16 + hexValue(digits[i + 2 * k + 3]);
            if (k == 0)
                step = b - a;
            counting = (step == 1 || step == -1) && b - a == step;
        }
        if (counting)
            return true;
    }
    int same = 1, up = 1, down = 1;
    for (std::size_t i = 1; i < digits.size(); ++i) {
        const int step = hexValue(digits[i]) - hexValue(digits[i - 1]);
        same = step == 0 ? same + 1 : 1;
        up = step == 1 ? up + 1 : 1;
        down = step == -1 ? down + 1 : 1;
        if (same >= 8 || up >= 6 || down >= 6)
            return true;
    }
    return false;
}

void findHex(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
{
    context.work += 2 * text.size();
    for (std::size_t i = 0; i < text.size();) {
        if (!isHex(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isHex(text[end]))
            ++end;
        const bool afterPrefix = i >= 2 && (text[i - 1] == 'x' || text[i - 1] == 'X') && text[i - 2] == '0' &&
                                 (i == 2 || !isAlnum(text[i - 3]));
        const bool ownWord = (i == 0 || !isWordChar(text[i - 1]) || afterPrefix) &&
                             (end == text.size() || !isWordChar(text[end]));
        const std::string_view digits = text.substr(i, end - i);
        // 0x and forty digits are an Ethereum address's.
        if (ownWord && digits.size() >= kMinDigits && !(afterPrefix && digits.size() == 40) && !looksMade(digits))
            out.push_back({FindKind::Hex, i, end, std::string(digits), std::string(hashName(digits.size()))});
        i = end;
    }
}

bool hexDigit(char c) { return isHex(c); }

constexpr Trigger kTriggers[] = {{"[0-9A-Fa-f]{32}", false, {hexDigit, static_cast<unsigned>(kMinDigits)}}};

}  // namespace

extern const KindDefinition kHexKind;
const KindDefinition kHexKind{FindKind::Hex, "hex",
                              "hex blobs of 32 digits or more, such as hashes (md5-, sha1-, sha256-like by length)",
                              kTriggers, findHex};

}  // namespace quarrow

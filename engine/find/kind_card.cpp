// card: payment card numbers of 13 to 19 digits, written in one piece or in
// the groups cards print (4-4-4-4, 4-4-4-4-3, and 4-6-5 or 4-6-4 for American
// Express and Diners Club) with spaces or hyphens, whose Luhn sum holds and
// whose first digits and length belong to a known issuer.
#include "find/char_classes.h"
#include "find/find_context.h"
#include "find/find_kinds.h"

#include <array>

namespace quarrow {
namespace {

using detail::isDigit;
using detail::isWordChar;

struct Issuer {
    std::string_view name;
    unsigned low, high;  // the range of the first `prefixDigits` digits
    int prefixDigits;
    int minLength, maxLength;
};

// Card networks' published number ranges; the first that matches names it.
constexpr Issuer kIssuers[] = {
    {"visa", 4, 4, 1, 13, 19},
    {"mastercard", 51, 55, 2, 16, 16},
    {"mastercard", 2221, 2720, 4, 16, 16},
    {"amex", 34, 34, 2, 15, 15},
    {"amex", 37, 37, 2, 15, 15},
    {"discover", 6011, 6011, 4, 16, 19},
    {"discover", 644, 649, 3, 16, 19},
    {"discover", 65, 65, 2, 16, 19},
    {"unionpay", 62, 62, 2, 16, 19},
    {"jcb", 3528, 3589, 4, 16, 19},
    {"diners", 300, 305, 3, 14, 19},
    {"diners", 3095, 3095, 4, 14, 19},
    {"diners", 36, 36, 2, 14, 19},
    {"diners", 38, 39, 2, 16, 19},
    {"maestro", 5018, 5018, 4, 13, 19},
    {"maestro", 5020, 5020, 4, 13, 19},
    {"maestro", 5038, 5038, 4, 13, 19},
    {"maestro", 5893, 5893, 4, 13, 19},
    {"maestro", 6304, 6304, 4, 13, 19},
    {"maestro", 6759, 6759, 4, 13, 19},
    {"maestro", 6761, 6763, 4, 13, 19},
    {"mir", 2200, 2204, 4, 16, 19},
};

// The groups of the printed forms, longest first so a longer form wins.
constexpr std::array<std::array<int, 5>, 4> kGroupings = {{
    {4, 4, 4, 4, 3},
    {4, 4, 4, 4, 0},
    {4, 6, 5, 0, 0},
    {4, 6, 4, 0, 0},
}};

constexpr std::size_t kMaxDigits = 19;

std::string_view issuerOf(std::string_view digits)
{
    for (const Issuer& issuer : kIssuers) {
        unsigned prefix = 0;
        for (int i = 0; i < issuer.prefixDigits; ++i)
            prefix = prefix * 10 + static_cast<unsigned>(digits[static_cast<std::size_t>(i)] - '0');
        const auto length = static_cast<int>(digits.size());
        if (prefix >= issuer.low && prefix <= issuer.high && length >= issuer.minLength && length <= issuer.maxLength)
            return issuer.name;
    }
    return {};
}

bool luhnHolds(std::string_view digits)
{
    int sum = 0;
    bool twice = false;
    for (std::size_t i = digits.size(); i-- > 0;) {
        int d = digits[i] - '0';
        if (twice) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

// A number goes on past `end`: more digits, a letter, or a decimal point or
// a group separator followed by a digit.
bool continuesAt(std::string_view text, std::size_t end)
{
    if (end >= text.size())
        return false;
    const char c = text[end];
    if (isWordChar(c))
        return true;
    return (c == '.' || c == ',') && end + 1 < text.size() && isDigit(text[end + 1]);
}

// The card number written at `begin` in one of the printed groupings; its end, or 0.
std::size_t groupedEnd(std::string_view text, std::size_t begin, std::array<char, kMaxDigits>& digits,
                       std::size_t& count)
{
    for (const auto& groups : kGroupings) {
        std::size_t pos = begin;
        count = 0;
        char separator = 0;
        bool fits = true;
        for (std::size_t g = 0; g < groups.size() && groups[g] != 0 && fits; ++g) {
            if (g > 0) {
                if (pos >= text.size() || (text[pos] != ' ' && text[pos] != '-') ||
                    (separator != 0 && text[pos] != separator)) {
                    fits = false;
                    break;
                }
                separator = text[pos++];
            }
            for (int k = 0; k < groups[g]; ++k, ++pos) {
                if (pos >= text.size() || !isDigit(text[pos])) {
                    fits = false;
                    break;
                }
                digits[count++] = text[pos];
            }
        }
        // A group that goes on is not this grouping.
        if (fits && !continuesAt(text, pos) &&
            !(pos + 1 < text.size() && text[pos] == separator && isDigit(text[pos + 1])))
            return pos;
    }
    return 0;
}

// A group of at most six digits ends at `at`.
bool groupBefore(std::string_view text, std::size_t at)
{
    std::size_t digits = 0;
    while (at > 0 && digits <= 6 && isDigit(text[at - 1])) {
        --at;
        ++digits;
    }
    return digits >= 1 && digits <= 6;
}

void findCard(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
{
    context.work += text.size();
    std::array<char, kMaxDigits> digits;
    for (std::size_t i = 0; i < text.size();) {
        if (!isDigit(text[i])) {
            ++i;
            continue;
        }
        // Numbers start where no word, number or decimal goes before, nor a
        // group of a grouped number ("1234 4111 1111 1111 1111" holds no card;
        // "378282246310005 3782 822463 10005" two).
        const bool starts = i == 0 || !(isWordChar(text[i - 1]) || text[i - 1] == '.' || text[i - 1] == ',' ||
                                        ((text[i - 1] == '-' || text[i - 1] == ' ') && groupBefore(text, i - 1)));
        std::size_t run = i;
        while (run < text.size() && isDigit(text[run]))
            ++run;
        std::size_t end = 0, count = 0;
        if (starts) {
            if (run - i >= 13 && run - i <= kMaxDigits && !continuesAt(text, run)) {
                end = run;
                count = run - i;
                std::copy(text.begin() + static_cast<std::ptrdiff_t>(i), text.begin() + static_cast<std::ptrdiff_t>(run),
                          digits.begin());
            } else if (run - i == 4) {
                end = groupedEnd(text, i, digits, count);
            }
        }
        context.work += (end > run ? end : run) - i;
        const std::string_view number(digits.data(), count);
        if (end != 0 && luhnHolds(number)) {
            if (const std::string_view issuer = issuerOf(number); !issuer.empty()) {
                out.push_back({FindKind::Card, i, end, std::string(text.substr(i, end - i)), std::string(issuer)});
                i = end;
                continue;
            }
        }
        i = run;
    }
}

bool digit(char c) { return isDigit(c); }
bool digitOrSeparator(char c) { return isDigit(c) || c == ' ' || c == '-'; }

constexpr Trigger kTriggers[] = {
    {"[0-9]{13}", false, {digit, 13}},
    // The shortest printed grouping, 4-6-4.
    {"[0-9 -]{16}", false, {digitOrSeparator, 16}},
};

}  // namespace

extern const KindDefinition kCardKind;
const KindDefinition kCardKind{FindKind::Card, "card",
                               "payment card numbers: 13 to 19 digits, valid Luhn sum and a known issuer's prefix",
                               kTriggers, findCard};

}  // namespace quarrow

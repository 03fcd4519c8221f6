// iban: international bank account numbers, in one piece or in groups of
// four with single spaces, whose length is their country's and whose mod-97
// check (ISO 13616) holds.
#include "find/char_classes.h"
#include "find/find_context.h"
#include "find/find_kinds.h"

#include <array>

namespace quarrow {
namespace {

using detail::isAlnum;
using detail::isDigit;
using detail::isUpper;

// Finds IBANs. findIban looks for two capitals and two digits that start a word and gets the
// country's length from kCountries through countryLength. ibanEnd then reads that many capitals
// and digits, first unbroken and then in groups of four split by single spaces, and copies them
// without the spaces into a buffer. mod97Holds checks that buffer, and after a find the scan
// resumes at its end.
struct Country {
    char code[3];
    int length;
};

// The SWIFT IBAN registry's countries and lengths.
constexpr Country kCountries[] = {
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22}, {"BH", 22},
    {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DJ", 27},
    {"DK", 18}, {"DO", 28}, {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FK", 18}, {"FO", 18}, {"FR", 27},
    {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HR", 21}, {"HU", 28}, {"IE", 22},
    {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32},
    {"LI", 21}, {"LT", 20}, {"LU", 20}, {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19},
    {"MN", 20}, {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23}, {"PK", 24},
    {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"RU", 33}, {"SA", 24}, {"SC", 31},
    {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"SO", 23}, {"ST", 25}, {"SV", 28}, {"TL", 23},
    {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20}, {"YE", 30},
};

// This sizes the buffer that ibanEnd fills. Every length in kCountries is below it, so `count <
// length` keeps the writes in range.
constexpr std::size_t kMaxLength = 34;

// Returns 0 when the code is not a listed country, which findIban treats as no anchor.
int countryLength(char a, char b)
{
    for (const Country& country : kCountries) {
        if (country.code[0] == a && country.code[1] == b)
            return country.length;
    }
    return 0;
}

bool ibanChar(char c) { return isDigit(c) || isUpper(c); }

// The country code and check digits moved to the end, letters read as 10 to
// 35: the number is 1 modulo 97.
bool mod97Holds(std::string_view iban)
{
    // The number is too long for an integer, so it is reduced modulo 97 as it is read. A letter
    // stands for two decimal digits, hence the factor 100: starting from 0, "G" (16) gives 16,
    // then "B" (11) gives 1611 % 97 = 59.
    unsigned remainder = 0;
    const auto add = [&remainder](char c) {
        if (isDigit(c)) {
            remainder = (remainder * 10 + static_cast<unsigned>(c - '0')) % 97;
        } else {
            remainder = (remainder * 100 + static_cast<unsigned>(c - 'A' + 10)) % 97;
        }
    };
    for (char c : iban.substr(4))
        add(c);
    for (char c : iban.substr(0, 4))
        add(c);
    return remainder == 1;
}

// The IBAN at `begin`, in one piece or in groups; its end, or 0.
std::size_t ibanEnd(std::string_view text, std::size_t begin, int length, std::array<char, kMaxLength>& chars)
{
    // The unbroken pass comes first. For "DE89 3704 ..." it stops at the space with 4 of 22
    // characters, and the grouped pass then reads the whole number.
    for (bool grouped : {false, true}) {
        std::size_t pos = begin;
        int count = 0;
        while (count < length && pos < text.size()) {
            if (grouped && count > 0 && count % 4 == 0) {
                if (text[pos] != ' ')
                    break;
                ++pos;
                if (pos >= text.size())
                    break;
            }
            if (!ibanChar(text[pos]))
                break;
            chars[static_cast<std::size_t>(count++)] = text[pos++];
        }
        // Only the full count is a find. A letter or digit right after it means a longer word. The
        // last group may be shorter than four.
        if (count == length && (pos == text.size() || !isAlnum(text[pos])))
            return pos;
    }
    return 0;
}

void findIban(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
{
    context.work += text.size();
    std::array<char, kMaxLength> chars;
    // `i + 4 < size` keeps text[i + 3] in range.
    for (std::size_t i = 0; i + 4 < text.size();) {
        const bool anchor = isUpper(text[i]) && isUpper(text[i + 1]) && isDigit(text[i + 2]) && isDigit(text[i + 3]) &&
                            (i == 0 || !isAlnum(text[i - 1]));
        const int length = anchor ? countryLength(text[i], text[i + 1]) : 0;
        if (length == 0) {
            ++i;
            continue;
        }
        const std::size_t end = ibanEnd(text, i, length, chars);
        context.work += 2 * static_cast<std::size_t>(length);
        if (end != 0 && mod97Holds(std::string_view(chars.data(), static_cast<std::size_t>(length)))) {
            out.push_back({FindKind::Iban, i, end, std::string(text.substr(i, end - i)), {}});
            i = end;
        } else {
            ++i;
        }
    }
}

// The shortest IBAN, Norway's, has 15 characters.
bool ibanOrSpace(char c) { return ibanChar(c) || c == ' '; }

constexpr Trigger kTriggers[] = {{"[A-Z0-9 ]{15}", false, {ibanOrSpace, 15}}};

}  // namespace

extern const KindDefinition kIbanKind;
const KindDefinition kIbanKind{FindKind::Iban, "iban",
                               "bank account numbers (IBAN): the country's length and a valid mod-97 check",
                               kTriggers, findIban};

}  // namespace quarrow

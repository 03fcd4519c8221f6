/*
 * Collects the common letters by appending, in this order, the hiragana range, the katakana range,
 * the Han list from the included file, and the Hangul syllables that the converter opened below
 * can write in exactly two bytes.
 */
#include "text/common_letters.h"

#include "text/icu_library.h"

namespace quarrow {
namespace {

constexpr char32_t kCommonHan[] = {
#include "text/common_han.inc"
};

}  // namespace

std::vector<char32_t> commonLetters()
{
    std::vector<char32_t> letters;
    for (char32_t c = 0x3041; c <= 0x3096; ++c)  // hiragana
        letters.push_back(c);
    for (char32_t c = 0x30a1; c <= 0x30fa; ++c)  // katakana
        letters.push_back(c);
    letters.insert(letters.end(), std::begin(kCommonHan), std::end(kCommonHan));
    // The syllables EUC-KR (KS X 1001) can write.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* euckr = icu::functions().open("ibm-970", &status);
    // If the converter cannot be opened, the list holds no Hangul at all.
    if (U_SUCCESS(status)) {
        for (char32_t c = 0xac00; c <= 0xd7a3; ++c) {
            const UChar unit = static_cast<UChar>(c);
            char bytes[8];
            UErrorCode one = U_ZERO_ERROR;
            // Reset for each syllable and set to stop on a character it cannot map, so an
            // unwritable syllable fails instead of coming out as substitute bytes and being
            // counted.
            icu::functions().reset(euckr);
            icu::functions().setFromUCallBack(euckr, icu::functions().fromUStop, nullptr, nullptr, nullptr, &one);
            const int32_t length = icu::functions().fromUChars(euckr, bytes, sizeof bytes, &unit, 1, &one);
            if (U_SUCCESS(one) && length == 2)
                letters.push_back(c);
        }
        icu::functions().close(euckr);
    }
    return letters;
}

}  // namespace quarrow

/*
 * Builds one table entry for each of the 0x110000 code points, in two passes over ICU's property
 * ranges. The first pass writes each code point's flags into the high byte and a provisional 1
 * into the low byte for text characters. The second pass replaces that 1 with the script number
 * plus one, leaving 0 for everything else. get() holds the table in a function-local static, so it
 * is built on the first call and shared afterwards.
 */
#include "text/code_points.h"

#include "text/icu_library.h"

namespace quarrow {

CodePoints::CodePoints() : table_(0x110000, 0)
{
    // General categories by ranges: the flags, and 1 in the low byte for
    // text characters until the script goes there.
    icu::functions().enumCharTypes(
        [](const void* context, UChar32 start, UChar32 limit, UCharCategory type) -> UBool {
            auto& table = *static_cast<std::vector<std::uint16_t>*>(const_cast<void*>(context));
            // U_MASK turns the single category into one bit, so it can be tested against ICU's
            // category-group masks with &.
            const std::uint32_t mask = U_MASK(type);
            std::uint16_t value = 0;
            if (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK | U_GC_ZS_MASK))
                value = 1;
            if (mask & U_GC_L_MASK)
                value |= Letter;
            if (mask & U_GC_M_MASK)
                value |= Mark;
            if (mask & (U_GC_LU_MASK | U_GC_LT_MASK))
                value |= Upper;
            if (mask & U_GC_LL_MASK)
                value |= Lower;
            if (mask & U_GC_ZS_MASK)
                value |= Space;
            if (mask & (U_GC_ND_MASK | U_GC_NL_MASK))
                value |= Number;
            if (mask & (U_GC_S_MASK | U_GC_NO_MASK))
                value |= Symbol;
            if (mask & U_GC_P_MASK)
                value |= Punctuation;
            for (UChar32 c = start; c < limit; ++c)
                table[static_cast<std::size_t>(c)] = value;
            return true;
        },
        &table_);
    // Tab is a control character, so the category pass left it 0. It is set by hand to text and
    // space before the script pass, which then gives it a script because its low byte is no longer
    // 0.
    table_['\t'] = 1 | Space;
    // Scripts by ranges, into the low byte of the text characters.
    UErrorCode status = U_ZERO_ERROR;
    const UCPMap* scripts = icu::functions().getIntPropertyMap(UCHAR_SCRIPT, &status);
    // If ICU cannot give the script map, every text character keeps 1 in its low byte, which
    // scriptOf reads as script 0.
    if (U_SUCCESS(status)) {
        UChar32 start = 0;
        uint32_t script = 0;
        while (start < 0x110000) {
            // getRange returns the last code point of the run that shares one script value from
            // `start`, or a negative value past the end, and writes that value to `script`.
            const UChar32 end = icu::functions().getRange(scripts, start, UCPMAP_RANGE_NORMAL, 0, nullptr, nullptr, &script);
            if (end < 0)
                break;
            for (UChar32 c = start; c <= end; ++c) {
                std::uint16_t& entry = table_[static_cast<std::size_t>(c)];
                // Only text characters get a script. script + 1 keeps 0 meaning "no text", and &
                // 0xff confines it to the low byte so the flags in the high byte survive.
                if (entry & 0xff)
                    entry = static_cast<std::uint16_t>((entry & 0xff00) | ((script + 1) & 0xff));
            }
            start = end + 1;
        }
    }
}

const CodePoints& CodePoints::get()
{
    static const CodePoints points;
    return points;
}

}  // namespace quarrow

/*
 * Converts between ScriptCode and ICU script names through the ICU function table. The
 * static_assert ties the constants to ICU's UScriptCode, so values cast directly either way.
 */
#include "text/scripts.h"

#include "text/icu_library.h"

#include <string>

namespace quarrow {

static_assert(kScriptCommon == USCRIPT_COMMON && kScriptInherited == USCRIPT_INHERITED &&
              kScriptBopomofo == USCRIPT_BOPOMOFO && kScriptHan == USCRIPT_HAN && kScriptHangul == USCRIPT_HANGUL &&
              kScriptHiragana == USCRIPT_HIRAGANA && kScriptKatakana == USCRIPT_KATAKANA &&
              kScriptLatin == USCRIPT_LATIN && kScriptYi == USCRIPT_YI);

std::string_view scriptName(ScriptCode script)
{
    if (script < 0)
        return {};
    const char* name = icu::functions().scriptName(static_cast<UScriptCode>(script));
    // A null name from ICU becomes an empty view.
    return name ? name : "";
}

std::optional<ScriptCode> scriptNamed(std::string_view name)
{
    // ICU needs a NUL-terminated string, so the view is copied.
    const std::string text(name);
    const int value = icu::functions().getPropertyValueEnum(UCHAR_SCRIPT, text.c_str());
    if (value == UCHAR_INVALID_CODE)
        return std::nullopt;
    return static_cast<ScriptCode>(value);
}

}  // namespace quarrow

#pragma once
// ICU, loaded when the strings mode first needs it (--charset, -U records)
// rather than linked: its data library alone maps some 30 MB, which every
// other run of quarrow-scan would carry for nothing. The functions keep
// their ICU names and declarations; ICU's headers give the types.

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/uchar.h>
#include <unicode/ucpmap.h>
#include <unicode/uscript.h>

namespace quarrow::icu {

struct Functions {
    decltype(&::ucnv_open) open;
    decltype(&::ucnv_close) close;
    decltype(&::ucnv_reset) reset;
    decltype(&::ucnv_setToUCallBack) setToUCallBack;
    decltype(&::ucnv_setFromUCallBack) setFromUCallBack;
    decltype(&::ucnv_getNextUChar) getNextUChar;
    decltype(&::ucnv_fromUChars) fromUChars;
    decltype(&::u_enumCharTypes) enumCharTypes;
    decltype(&::u_getIntPropertyMap) getIntPropertyMap;
    decltype(&::ucpmap_getRange) getRange;
    decltype(&::u_getPropertyValueEnum) getPropertyValueEnum;
    decltype(&::u_tolower) tolower;
    decltype(&::uscript_getName) scriptName;
    // The converter callbacks, as values to hand to ICU.
    UConverterToUCallback toUStop;
    UConverterFromUCallback fromUStop;
};

// Loads ICU's common library the first time; throws quarrow::Error when it
// cannot be loaded.
const Functions& functions();

}  // namespace quarrow::icu

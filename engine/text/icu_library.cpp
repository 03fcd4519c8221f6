/*
 * Loads ICU's common library at run time by its versioned file name and fills a table of function
 * pointers, looking each one up by its versioned symbol name. functions() does this once, through
 * a function-local static. A missing library or symbol throws Error, so a caller gets either every
 * pointer or an exception.
 */
#include "text/icu_library.h"

#include "base/messages.h"

#include <dlfcn.h>
#include <string>

namespace quarrow::icu {
namespace {

// Two macro levels so the argument is expanded before it is turned into a string: ICU's headers
// define names such as ucnv_open as versioned ones, and QUARROW_NAME gives the versioned string
// that dlsym needs.
#define QUARROW_TEXT(x) #x
#define QUARROW_NAME(x) QUARROW_TEXT(x)

template <typename Function>
void resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function)
        throw Error(std::string("ICU lacks ") + name);
}

Functions load()
{
    // The library the headers belong to: libicuuc.so.<major>.
    const std::string name = "libicuuc.so." QUARROW_NAME(U_ICU_VERSION_MAJOR_NUM);
    // RTLD_NOW binds every symbol at load, so a broken library fails here rather than at a later
    // call; RTLD_LOCAL keeps its symbols out of the global scope.
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw Error("cannot load ICU (" + name + "), which --charset needs");
    Functions f{};
    // The names ICU's headers rename with its version (ucnv_open_72).
    resolve(library, QUARROW_NAME(ucnv_open), f.open);
    resolve(library, QUARROW_NAME(ucnv_close), f.close);
    resolve(library, QUARROW_NAME(ucnv_reset), f.reset);
    resolve(library, QUARROW_NAME(ucnv_setToUCallBack), f.setToUCallBack);
    resolve(library, QUARROW_NAME(ucnv_setFromUCallBack), f.setFromUCallBack);
    resolve(library, QUARROW_NAME(ucnv_getNextUChar), f.getNextUChar);
    resolve(library, QUARROW_NAME(ucnv_fromUChars), f.fromUChars);
    resolve(library, QUARROW_NAME(u_enumCharTypes), f.enumCharTypes);
    resolve(library, QUARROW_NAME(u_getIntPropertyMap), f.getIntPropertyMap);
    resolve(library, QUARROW_NAME(ucpmap_getRange), f.getRange);
    resolve(library, QUARROW_NAME(u_getPropertyValueEnum), f.getPropertyValueEnum);
    resolve(library, QUARROW_NAME(u_tolower), f.tolower);
    resolve(library, QUARROW_NAME(uscript_getName), f.scriptName);
    resolve(library, QUARROW_NAME(UCNV_TO_U_CALLBACK_STOP), f.toUStop);
    resolve(library, QUARROW_NAME(UCNV_FROM_U_CALLBACK_STOP), f.fromUStop);
    return f;
}

}  // namespace

const Functions& functions()
{
    // If load throws, the static is left uninitialised and the next call tries to load again.
    static const Functions f = load();
    return f;
}

}  // namespace quarrow::icu

#include "strings_scan.h"

namespace quarrow {

// Gives each string encoding a one-letter name. A value outside the three enumerators gets "?".
const char* stringEncodingName(StringEncoding encoding)
{
    switch (encoding) {
    case StringEncoding::Single:
        return "s";
    case StringEncoding::Utf16Le:
        return "l";
    case StringEncoding::Utf16Be:
        return "b";
    }
    return "?";
}

StringsEnd scanStrings(ByteSource&, const StringsOptions&, StringSink&, const ScanOptions&)
{
    return StringsEnd::EndOfInput;
}

StringsEnd scanStrings(std::string_view, const StringsOptions&, StringSink&, const ScanOptions&)
{
    return StringsEnd::EndOfInput;
}

}  // namespace quarrow

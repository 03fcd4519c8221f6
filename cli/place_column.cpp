#include "cli/place_column.h"

#include <cstdio>

namespace quarrow::cli {
namespace {

void appendNumber(std::string& out, std::uint64_t value, OffsetRadix radix)
{
    char buffer[32];
    const char* format = radix == OffsetRadix::Hex ? "%llx" : radix == OffsetRadix::Octal ? "%llo" : "%llu";
    const int n = std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned long long>(value));
    out.append(buffer, static_cast<std::size_t>(n));
}

}  // namespace

void appendPlaceColumn(std::string& out, const FilePlace& place, OffsetRadix radix)
{
    if (place.volume) {
        appendNumber(out, *place.volume, OffsetRadix::Decimal);
        out += '@';
        appendNumber(out, place.volumeStart, radix);
    } else {
        out += '-';
    }
    out += ' ';
    out += place.state == FsState::Unknown ? "-" : fsStateName(place.state);
    out += ' ';
    if (place.path.empty()) {
        out += "- -";
    } else {
        appendNumber(out, place.fileOffset, radix);
        out += ' ';
        for (char c : place.path) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7f || c == '\\') {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '\t';
}

}  // namespace quarrow::cli

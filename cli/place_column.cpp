#include "cli/place_column.h"

#include <charconv>
#include <cstdio>

namespace quarrow::cli {
namespace {

void appendNumber(std::string& out, std::uint64_t value, OffsetRadix radix)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, static_cast<int>(radix)).ptr;
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void appendPath(std::string& out, std::string_view path)
{
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f && c != '\\') {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        }
    }
}

void appendHead(std::string& out, const FilePlace& place, OffsetRadix radix)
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
}

bool samePlaceButOffset(const FilePlace& a, const FilePlace& b)
{
    return a.volume == b.volume && a.volumeStart == b.volumeStart && a.state == b.state && a.path.data() == b.path.data() &&
           a.path.size() == b.path.size();
}

}  // namespace

void appendPlaceColumn(std::string& out, const FilePlace& place, OffsetRadix radix)
{
    appendHead(out, place, radix);
    if (place.path.empty()) {
        out += "- -";
    } else {
        appendNumber(out, place.fileOffset, radix);
        out += ' ';
        appendPath(out, place.path);
    }
    out += '\t';
}

void PlaceColumn::append(std::string& out, const FilePlace& place)
{
    if (!known_ || !samePlaceButOffset(place, last_)) {
        head_.clear();
        appendHead(head_, place, radix_);
        tail_.clear();
        if (place.path.empty()) {
            head_ += "- -\t";
        } else {
            tail_ += ' ';
            appendPath(tail_, place.path);
            tail_ += '\t';
        }
        last_ = place;
        known_ = true;
    }
    out += head_;
    if (!place.path.empty()) {
        appendNumber(out, place.fileOffset, radix_);
        out += tail_;
    }
}

}  // namespace quarrow::cli

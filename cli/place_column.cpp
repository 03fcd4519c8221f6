/*
 * Writes the place column and the CSV/JSON place fields of mapped disk image output. The free
 * functions build this text afresh for each place. PlaceColumn and RecordPlaceFields instead keep
 * the parts that stay while the place stays in one file, and rebuild them in settle only when
 * samePlaceButOffset fails. They hand the file offset to RunningPlaceText, which keeps head,
 * number and tail in one string. relay writes the whole number and sets how far advanceIn may
 * later bump its last four digits without a carry.
 */
#include "cli/place_column.h"

#include "strings/string_records.h"

#include <array>
#include <charconv>
#include <cstring>
#include <cstdio>

namespace quarrow::cli {
namespace {

// Decimal digits two at a time from a table, hex and octal through
// std::to_chars with the base known when compiled: a number for every string.
std::string_view numberText(std::uint64_t value, OffsetRadix radix, char (&buffer)[32])
{
    char* const end = buffer + sizeof buffer;
    if (radix == OffsetRadix::Decimal) {
        static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                         "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                         "8081828384858687888990919293949596979899";
        char* at = end;
        // For 1234, pair 34 writes "34" at the end and value becomes 12, which the branch below
        // writes as "12".
        while (value >= 100) {
            const auto pair = static_cast<std::size_t>(value % 100) * 2;
            value /= 100;
            *--at = kPairs[pair + 1];
            *--at = kPairs[pair];
        }
        if (value >= 10) {
            const auto pair = static_cast<std::size_t>(value) * 2;
            *--at = kPairs[pair + 1];
            *--at = kPairs[pair];
        } else {
            *--at = static_cast<char>('0' + value);
        }
        return {at, static_cast<std::size_t>(end - at)};
    }
    const int base = radix == OffsetRadix::Hex ? 16 : 8;
    const std::to_chars_result written =
        base == 16 ? std::to_chars(buffer, end, value, 16) : std::to_chars(buffer, end, value, 8);
    return {buffer, static_cast<std::size_t>(written.ptr - buffer)};
}

void appendNumber(std::string& out, std::uint64_t value, OffsetRadix radix)
{
    char buffer[32];
    out += numberText(value, radix, buffer);
}

void appendPath(std::string& out, std::string_view path)
{
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged. A tab becomes \x09 and a backslash \x5c, so an escape
        // cannot be confused with a literal backslash in the path.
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
        // The volume number is always decimal; only its start follows the radix.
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

}  // namespace

void appendPlacePath(std::string& out, std::string_view path)
{
    appendPath(out, path);
}

void appendPlaceColumn(std::string& out, const FilePlace& place, OffsetRadix radix)
{
    appendHead(out, place, radix);
    // With no path, the file offset and path fields are both "-".
    if (place.path.empty()) {
        out += "- -";
    } else {
        appendNumber(out, place.fileOffset, radix);
        out += ' ';
        appendPath(out, place.path);
    }
    out += '\t';
}

void RunningPlaceText::start(std::string_view head, std::uint64_t fileOffset, std::string_view tail,
                             OffsetRadix radix)
{
    radix_ = radix;
    headSize_ = head.size();
    tailSize_ = tail.size();
    text_.assign(head);
    text_.append(tail);
    // With no old number, relay inserts the first one between head and tail.
    numberSize_ = 0;
    relay(fileOffset);
}

void RunningPlaceText::relay(std::uint64_t fileOffset)
{
    char buffer[32];
    const std::string_view number = numberText(fileOffset, radix_, buffer);
    // Swaps the old digits, whatever their count, for the new ones, leaving head and tail where
    // they are.
    text_.replace(headSize_, numberSize_, number);
    numberSize_ = number.size();
    number_ = fileOffset;
    // Only a number of four digits or more has its last four rewritten, so
    // it never gains a digit or a leading 0 that way.
    const unsigned base = static_cast<unsigned>(radix_);
    // In decimal at 12345, four is 10000, low_ is 2345 and lowRoom_ is 7655, so any step below
    // 7655 only rewrites "2345". A number under four digits always goes through relay.
    const std::uint64_t four = std::uint64_t{base} * base * base * base;
    low_ = fileOffset % four;
    lowRoom_ = numberSize_ >= 4 ? four - low_ : 0;
}

void PlaceColumn::settle(const FilePlace& place)
{
    stretch_ = 0;
    head_.clear();
    appendHead(head_, place, radix_);
    tail_.clear();
    if (place.path.empty()) {
        // Without a path the whole column is fixed, so text returns head_ alone and line_ is not
        // touched.
        head_ += "- -\t";
    } else {
        tail_ += ' ';
        appendPath(tail_, place.path);
        tail_ += '\t';
        line_.start(head_, place.fileOffset, tail_, radix_);
    }
    last_ = place;
    known_ = true;
}

void PlaceColumn::append(std::string& out, const FilePlace& place)
{
    // Unlike text, this writes the offset afresh with appendNumber rather than through line_.
    if (!known_ || !samePlaceButOffset(place, last_))
        settle(place);
    out += head_;
    if (!place.path.empty()) {
        appendNumber(out, place.fileOffset, radix_);
        out += tail_;
    }
}

void RecordPlaceFields::settle(const FilePlace& place)
{
    stretch_ = 0;
    // The engine's own fields, made once with a file offset of 0 and cut
    // around it, so these records cannot drift from the others.
    FilePlace zero = place;
    // The engine writes offset 0 as the single character '0', which marks where the running number
    // goes.
    zero.fileOffset = 0;
    head_.clear();
    if (format_ == Format::Csv)
        appendCsvPlace(head_, zero);
    else
        appendJsonPlace(head_, zero);
    if (!place.path.empty()) {
        const std::string_view key = format_ == Format::Csv ? "," : ",\"fs_offset\":";
        // In CSV the '0' sits just before the last comma, and in JSON just after the fs_offset
        // key; substr(zeroAt + 1) drops that one character.
        const std::size_t zeroAt = format_ == Format::Csv ? head_.rfind(',') - 1 : head_.rfind(key) + key.size();
        fields_.start(std::string_view(head_).substr(0, zeroAt), place.fileOffset,
                      std::string_view(head_).substr(zeroAt + 1), OffsetRadix::Decimal);
    }
    last_ = place;
    known_ = true;
}

}  // namespace quarrow::cli

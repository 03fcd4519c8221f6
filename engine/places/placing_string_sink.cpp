#include "places/placing_string_sink.h"

#include <algorithm>
#include <cstdint>

namespace quarrow {
namespace {

std::size_t bytesPerCharacter(StringEncoding encoding)
{
    return encoding == StringEncoding::Single ? 1 : 2;
}

}  // namespace

void PlacingStringSink::found(const FoundString& string)
{
    if (string.origin && string.origin->inStream()) {
        FoundString placed = string;
        placed.place = &places_.placeOf(string.offset);
        inner_.found(placed);
        return;
    }
    const std::size_t width = bytesPerCharacter(string.encoding);
    const std::size_t length = string.text.size();
    // Mostly the whole string lies in one file.
    if (places_.continuesUntil(string.offset) - string.offset >= length * width) {
        FoundString placed = string;
        placed.place = &places_.placeOf(string.offset);
        inner_.found(placed);
        runGoesOn_ = string.continues;
        return;
    }
    bool partOfLongerRun = runGoesOn_;
    std::size_t from = 0;
    while (from < length) {
        const std::uint64_t at = string.offset + from * width;
        const std::uint64_t until = places_.continuesUntil(at);
        const std::uint64_t room = until - at;
        const std::size_t whole = static_cast<std::size_t>(std::min<std::uint64_t>(length - from, room / width));
        if (from + whole == length) {
            pass(string, from, length, width, string.continues, partOfLongerRun);
            break;
        }
        pass(string, from, from + whole, width, false, partOfLongerRun);
        partOfLongerRun = false;
        // A character with bytes on both sides of the seam is in neither file.
        from += whole + (room % width != 0 ? 1 : 0);
    }
    runGoesOn_ = string.continues;
}

void PlacingStringSink::pass(const FoundString& string, std::size_t from, std::size_t to, std::size_t width,
                             bool continues, bool partOfLongerRun)
{
    const std::size_t count = to - from;
    if (count == 0 || (count < minLength_ && !continues && !partOfLongerRun))
        return;
    FoundString part = string;
    part.offset = string.offset + from * width;
    part.text = string.text.substr(from, count);
    part.continues = continues;
    part.place = &places_.placeOf(part.offset);
    inner_.found(part);
}

}  // namespace quarrow

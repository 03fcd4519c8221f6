/*
 * Converts a FileSpot to its text form and back: an offset, optionally followed by '+' and an
 * offset within a stream's output.
 */
#include "core/place_text.h"

#include "base/integer_text.h"
#include "base/messages.h"
#include "core/offset_text.h"

namespace quarrow::core {

std::string placeText(const FileSpot& spot, OffsetRadix radix)
{
    std::string text = offsetText(spot.offset, radix);
    // For example, offset 0x1DB with stream offset 0x5F0 in hex gives "0x1DB+0x5F0".
    if (spot.streamOffset) {
        text += '+';
        text += offsetText(*spot.streamOffset, radix);
    }
    return text;
}

FileSpot readPlaceText(std::string_view text)
{
    // Only the first plus splits the text; any later one stays inside the stream half.
    const std::size_t plus = text.find('+');
    if (plus == std::string_view::npos)
        return {readOffsetText(text), std::nullopt};
    try {
        return {readOffsetText(text.substr(0, plus)), readOffsetText(text.substr(plus + 1))};
    } catch (const Error&) {
        // The message names what was typed, not the half that failed.
        throw Error(messages::invalidInteger(text));
    }
}

}  // namespace quarrow::core

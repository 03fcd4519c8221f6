/*
 * Passes each string through the StringPlacer and hands every resulting piece to the inner sink,
 * with its place attached.
 */
#include "places/placing_string_sink.h"

namespace quarrow {

void PlacingStringSink::found(const FoundString& string)
{
    placer_.place(string, [this](const FoundString& piece, const FilePlace& place) {
        FoundString placed = piece;
        // The pointer is to the placer's cursor's FilePlace, which later strings overwrite, so the
        // inner sink must use it within this call.
        placed.place = &place;
        inner_.found(placed);
    });
}

}  // namespace quarrow

#pragma once
// Places the strings of a scan of a disk image in its files: each string goes
// on with the place of its first character. A string belongs to one file, so
// one whose bytes run on into another file's cluster (or from a file into
// free space) is cut there, as strings never run across the seams of
// compressed streams; a piece shorter than the minimum length is dropped
// like any short run, and a character cut in two by the seam belongs to
// neither. Strings from inflated bytes are placed at their stream's start and
// not cut.
//
// A template over what takes the strings, so a printer can place them as it
// writes them: no copy of the string and no call through a sink on the way.
// The state it keeps (the stretch of the last place, whether the last string
// goes on) only ever reaches back to the string before, and runs never cross
// a page's cut, so each page of a scan split in pages may have its own.

#include "base/file_place.h"
#include "places/place_cursor.h"
#include "strings/found_string.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quarrow {

class StringPlacer {
public:
    StringPlacer(const PlaceFinder& places, int minLength)
        : places_(places), minLength_(minLength < 1 ? 1 : static_cast<std::size_t>(minLength))
    {
    }

    // The cursor's stretch (PlaceCursor::stretch) of the last place handed on.
    std::uint64_t stretch() const { return places_.stretch(); }

    // Calls take(piece, place) for the string whole or for each of its
    // pieces, in order. A whole string is handed on as it came (its own
    // place field untouched); a piece is a copy with its own offset, text and
    // continues.
    template <class Take>
    void place(const FoundString& string, Take&& take)
    {
        // Mostly the whole string lies in one file: that case stays small
        // enough to be inlined where the strings are written.
        if (!string.origin && string.encoding == StringEncoding::Single &&
            places_.continuesUntil(string.offset) - string.offset >= string.text.size()) {
            take(string, places_.placeOf(string.offset));
            runGoesOn_ = string.continues;
            return;
        }
        placeAny(string, take);
    }

private:
    template <class Take>
    [[gnu::noinline]] void placeAny(const FoundString& string, Take& take)
    {
        if (string.origin && string.origin->inStream()) {
            take(string, places_.placeOf(string.offset));
            return;
        }
        const std::size_t width = fileBytesPerTextByte(string.encoding);
        if (width == 0) {
            // A charset run's text is UTF-8 made from other bytes: where a
            // seam falls in it is not known here, so it goes whole.
            take(string, places_.placeOf(string.offset));
            runGoesOn_ = string.continues;
            return;
        }
        const std::size_t length = string.text.size();
        if (places_.continuesUntil(string.offset) - string.offset >= length * width) {
            take(string, places_.placeOf(string.offset));
            runGoesOn_ = string.continues;
            return;
        }
        bool partOfLongerRun = runGoesOn_;
        std::size_t from = 0;
        while (from < length) {
            const std::uint64_t at = string.offset + from * width;
            const std::uint64_t room = places_.continuesUntil(at) - at;
            const std::size_t whole = static_cast<std::size_t>(std::min<std::uint64_t>(length - from, room / width));
            if (from + whole == length) {
                pass(string, from, length, width, string.continues, partOfLongerRun, take);
                break;
            }
            pass(string, from, from + whole, width, false, partOfLongerRun, take);
            partOfLongerRun = false;
            // A character with bytes on both sides of the seam is in neither file.
            from += whole + (room % width != 0 ? 1 : 0);
        }
        runGoesOn_ = string.continues;
    }

    template <class Take>
    void pass(const FoundString& string, std::size_t from, std::size_t to, std::size_t width, bool continues,
              bool partOfLongerRun, Take& take)
    {
        const std::size_t count = to - from;
        if (count == 0 || (count < minLength_ && !continues && !partOfLongerRun))
            return;
        FoundString part = string;
        part.offset = string.offset + from * width;
        part.text = string.text.substr(from, count);
        part.continues = continues;
        take(part, places_.placeOf(part.offset));
    }

    PlaceCursor places_;
    std::size_t minLength_;
    bool runGoesOn_ = false;  // the last string handed on continues in the next
};

}  // namespace quarrow

#pragma once
// Sits between a strings scan and its sink when a disk image is mapped to its
// files: each string goes on with the place of its first character. A string
// belongs to one file, so one whose bytes run on into another file's cluster
// (or from a file into free space) is cut there, as strings never run across
// the seams of compressed streams; a piece shorter than the minimum length
// is dropped like any short run, and a character cut in two by the seam
// belongs to neither. Strings from inflated bytes are placed at their
// stream's start and not cut.

#include "base/file_place.h"
#include "places/place_cursor.h"
#include "strings/found_string.h"

#include <cstddef>

namespace quarrow {

class PlacingStringSink final : public StringSink {
public:
    PlacingStringSink(StringSink& inner, const PlaceFinder& places, int minLength)
        : inner_(inner), places_(places), minLength_(minLength < 1 ? 1 : static_cast<std::size_t>(minLength))
    {
    }

    void found(const FoundString& string) override;
    bool keepGoing(const ScanProgress& progress) override { return inner_.keepGoing(progress); }

private:
    void pass(const FoundString& string, std::size_t from, std::size_t to, std::size_t width, bool continues,
              bool partOfLongerRun);

    StringSink& inner_;
    PlaceCursor places_;
    std::size_t minLength_;
    bool runGoesOn_ = false;  // the last string passed on continues in the next
};

}  // namespace quarrow

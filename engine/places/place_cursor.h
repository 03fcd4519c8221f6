#pragma once
// Asks a PlaceFinder once per stretch of bytes that share a place, not once
// per string: rows and strings arrive in order of offset, so the stretch the
// last one fell in mostly holds the next one too.

#include "base/file_place.h"

#include <cstdint>

namespace quarrow {

class PlaceCursor {
public:
    explicit PlaceCursor(const PlaceFinder& places) : places_(places) {}

    // The place of the byte at `offset`.
    const FilePlace& placeOf(std::uint64_t offset)
    {
        settle(offset);
        if (!place_.path.empty())
            place_.fileOffset = fileOffsetAtFrom_ + (offset - from_);
        return place_;
    }

    // Where the stretch holding `offset` ends.
    std::uint64_t continuesUntil(std::uint64_t offset)
    {
        settle(offset);
        return until_;
    }

    // Which stretch the last place was in: it changes whenever the cursor
    // moves to another stretch, so within one only the file offset changes.
    std::uint64_t stretch() const { return stretch_; }

private:
    void settle(std::uint64_t offset)
    {
        if (known_ && offset >= from_ && offset < until_)
            return;
        place_ = places_.placeOf(offset);
        from_ = offset;
        fileOffsetAtFrom_ = place_.fileOffset;
        until_ = places_.placeContinuesUntil(offset);
        known_ = true;
        ++stretch_;
    }

    const PlaceFinder& places_;
    bool known_ = false;
    std::uint64_t from_ = 0, until_ = 0, fileOffsetAtFrom_ = 0;
    std::uint64_t stretch_ = 0;
    FilePlace place_;
};

}  // namespace quarrow

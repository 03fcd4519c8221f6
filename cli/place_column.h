#pragma once
// Where a row or string lies in a mapped disk image, in text output: after
// the offset, `VOLUME@START STATE FS_OFFSET FS_PATH` and a tab, each field
// `-` when not known, numbers in the offset's radix. The path's control
// characters and backslashes are written as \xHH, so one line stays one line.

#include "base/file_place.h"
#include "cli/offset_column.h"

#include <string>

namespace quarrow::cli {

void appendPlaceColumn(std::string& out, const FilePlace& place, OffsetRadix radix);

// The same column for one row or string after another: the parts that stay
// while the place stays in one file (volume, state, path) are laid out once.
class PlaceColumn {
public:
    explicit PlaceColumn(OffsetRadix radix) : radix_(radix) {}
    void append(std::string& out, const FilePlace& place);

private:
    OffsetRadix radix_;
    bool known_ = false;
    FilePlace last_;
    std::string head_;  // up to the file offset
    std::string tail_;  // from the space before the path
};

}  // namespace quarrow::cli

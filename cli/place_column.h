#pragma once
// Where a row or string lies in a mapped disk image, in text output: after
// the offset, `VOLUME@START STATE FS_OFFSET FS_PATH` and a tab, each field
// `-` when not known, numbers in the offset's radix. The path's control
// characters and backslashes are written as \xHH, so one line stays one line.

#include "base/origin.h"
#include "cli/offset_column.h"

#include <string>

namespace quarrow::cli {

void appendPlaceColumn(std::string& out, const FilePlace& place, OffsetRadix radix);

}  // namespace quarrow::cli

#pragma once
// Where a row or string lies in a mapped disk image, in text output: after
// the offset, `VOLUME@START STATE FS_OFFSET FS_PATH` and a tab, each field
// `-` when not known, numbers in the offset's radix. The path's control
// characters and backslashes are written as \xHH, so one line stays one line.

#include "base/file_place.h"
#include "cli/offset_column.h"
#include "io/buffered_writer.h"

#include <string>

namespace quarrow::cli {

void appendPlaceColumn(std::string& out, const FilePlace& place, OffsetRadix radix);

// A path as the column writes it: control characters and backslashes as \xHH.
void appendPlacePath(std::string& out, std::string_view path);

// The same column for one row or string after another: the parts that stay
// while the place stays in one file (volume, state, path) are laid out once,
// and only the file offset is written for each.
class PlaceColumn {
public:
    explicit PlaceColumn(OffsetRadix radix) : radix_(radix) {}
    void append(std::string& out, const FilePlace& place);
    void write(BufferedWriter& out, const FilePlace& place);

private:
    void settle(const FilePlace& place);

    OffsetRadix radix_;
    bool known_ = false;
    FilePlace last_;
    std::string head_;  // up to the file offset
    std::string tail_;  // from the space before the path
    std::string line_;  // head_, the last file offset, tail_
    std::size_t numberSize_ = 0;
};

// The place fields of CSV and JSON records (appendCsvPlace, appendJsonPlace)
// for one record after another, laid out once while the place stays in one
// file: only the file offset is written for each.
class RecordPlaceFields {
public:
    enum class Format { Csv, Json };
    explicit RecordPlaceFields(Format format) : format_(format) {}
    void append(std::string& out, const FilePlace& place);

private:
    Format format_;
    bool known_ = false;
    FilePlace last_;
    std::string head_;  // up to the file offset; all of it without a path
    std::string tail_;  // after the file offset
};

}  // namespace quarrow::cli

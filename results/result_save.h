#pragma once
// "Save result": every row from 0 through LastLine into a text file.

#include "result_file.h"
#include "row_store.h"

#include <cstdint>
#include <filesystem>

namespace quarrow {

class ResultSave {
public:
    // Creates the file. Throws Error with the I/O message; nothing has changed then.
    explicit ResultSave(const std::filesystem::path& path) : file_(path) {}

    // Writes rows 0..lastLine (row 0 always, even when lastLine < 0), each
    // with CR LF, then closes the file. Throws Error (I/O message, or
    // "List index out of bounds (%d)").
    void writeRows(const RowStore& rows, std::int64_t lastLine);

private:
    ResultFile file_;
};

}  // namespace quarrow

#pragma once
// "Save result": every row from 0 through LastLine into a text file.
//
// Two steps, so the window can show "busy" between them: the constructor
// creates the file, writeRows fills it.
//
// An existing regular file is replaced only by a complete save: the rows go
// to a temporary file beside it, which takes its place at the end, with the
// old file's owner, group, mode, ACLs and extended attributes. A failed save
// leaves the old file as it was. A new file, a device or a pipe is written
// directly, and the lines written before a failure stay there; so is a file
// that a rename cannot replace, or could replace only by changing what it
// carries (another user's file in a sticky folder, a mounted file, a file
// whose owner we cannot give), or when the folder has no room for a copy.

#include "io/buffered_writer.h"
#include "stores/row_store.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quarrow {

class ResultSave {
public:
    // Creates the file (or the temporary file beside an existing regular
    // file). The path is used as given: no shell, no expansion. Throws Error
    // with the I/O message; nothing has changed then.
    explicit ResultSave(const std::filesystem::path& path);

    // Closes the file and removes a temporary file that was not put in place.
    ~ResultSave();

    ResultSave(const ResultSave&) = delete;
    ResultSave& operator=(const ResultSave&) = delete;

    // Writes rows 0 through `lastLine` (row 0 always, even when `lastLine` is
    // below 0), each followed by CR LF, then closes the file and puts it in
    // place. Throws Error with the I/O message ("Disk full") or
    // "List index out of bounds (%d)" for a missing row.
    void writeRows(const RowStore& rows, std::int64_t lastLine);

private:
    void writeInPlaceWithoutRoomForACopy(const RowStore& rows, std::int64_t lastLine);
    void close();

    int fd_ = -1;
    std::filesystem::path target_;
    std::optional<std::filesystem::path> temporary_;  // set while one exists
    std::optional<BufferedWriter> out_;
};

}  // namespace quarrow

#pragma once
// "Save result": every row from 0 through LastLine into a text file.
//
// The window's handler:
//
//   Button3Click:
//     const auto path = dialogs.saveFile(...);   // nothing happens on cancel
//     if (!path) return;
//     saveResult(rows, LastLine, *path, setButton3Caption);

#include "captions.h"
#include "row_store.h"

#include <cstdint>
#include <filesystem>

namespace quarrow {

// Creates (or empties) the file at `path`, shows "busy", writes rows 0
// through `lastLine` (row 0 always, even when `lastLine` is below 0), each
// followed by CR LF, closes the file and shows "finished".
//
// Failures throw Error and leave the caption as the command had it:
// the file cannot be created -> I/O message, caption unchanged;
// a write fails -> I/O message ("Disk full"), lines so far kept, "busy";
// a row is missing -> "List index out of bounds (%d)", lines before it kept, "busy".
// The file is closed on every path.
void saveResult(const RowStore& rows, std::int64_t lastLine, const std::filesystem::path& path,
                const CaptionSetter& setButton3Caption);

}  // namespace quarrow

#pragma once
// How a scan of quarrow-scan's modes ends when it fails part way: what was
// written stays written, and the message comes after it.

#include "io/buffered_writer.h"

#include <string>
#include <string_view>
#include <vector>

namespace quarrow::cli {

// A failure with the message the user sees: reported, then the output is
// flushed and closed. Returns kExitFailed. Throws as the writer does.
int endWithFailure(BufferedWriter& out, int outputFd, std::string_view message);

// Memory ran out: what was found is flushed, the scan's notes follow, then
// "Out of memory"; the output is closed. Returns kExitFailed.
int endOutOfMemory(BufferedWriter& out, int outputFd, const std::vector<std::string>& notes);

}  // namespace quarrow::cli

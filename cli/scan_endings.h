#pragma once
// How a scan of quarrow-scan's modes ends when it fails part way: what was
// written stays written, and the message comes after it.

#include "io/buffered_writer.h"
#include "session/scan_session.h"

#include <string>
#include <string_view>
#include <vector>

namespace quarrow::cli {

// A failure with the message the user sees: reported, then the output is
// flushed and closed. Returns kExitFailed. Throws as the writer does.
int endWithFailure(BufferedWriter& out, int outputFd, std::string_view message);

// Memory ran out: what was found is flushed, the scan's last notes (the
// counts: see reportNoteCounts) follow, then "Out of memory"; the output is
// closed. Returns kExitFailed.
int endOutOfMemory(BufferedWriter& out, int outputFd, const std::vector<std::string>& notes);

// The session's notes go to standard error as the scan meets them, not after
// it: a scan of a large or endless input says what it leaves while it runs.
void reportNotesAsTheyCome(ScanSession& session);

// At the end: how many more notes like those said there were.
void reportNoteCounts(const ScanSession& session);

}  // namespace quarrow::cli

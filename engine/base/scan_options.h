#pragma once
// What every scan shares whatever it produces: which inner loop runs, how the
// input is read, and the progress it reports after each read.

#include "base/cpu_path.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quarrow {

struct ScanOptions {
    // Size of each read request. The results do not depend on it.
    std::size_t readSize = 256 * 1024;
    // The inner loops' path: every room runs its loop for it (see loopFor).
    ScanPath path = defaultScanPath();
    // For a sink that takes long rows in parts: how many bytes of a row are
    // gathered before they are handed over. The rows do not depend on it.
    std::size_t rowPartSize = 64 * 1024;
    // Regular files are read ahead on a second thread while the scan works.
    // The results do not depend on it.
    bool readAhead = true;
};

struct ScanProgress {
    // Bytes of the input read so far; a scan that looks inside compressed
    // data through a session counts the file's bytes, not the decoded ones.
    std::uint64_t bytesRead = 0;
    // Rows appended, or in the strings mode strings found.
    std::int64_t itemsFound = 0;
    std::optional<std::uint64_t> totalBytes;  // known for regular files only
    // Where the rows (or strings) still to come can begin: at pendingFrom,
    // the start of the one being gathered (with several string encodings,
    // anywhere from there on), or from nextFrom on. A sink that keeps
    // something per position may forget the rest; both 0 tell nothing.
    std::uint64_t pendingFrom = 0;
    std::uint64_t nextFrom = 0;
};

}  // namespace quarrow

#pragma once
// What every scan shares whatever it produces: which inner loop runs, how the
// input is read, and the progress it reports after each read.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quarrow {

// Which inner loop examines the bytes. Reference is the plain per-byte loop;
// the others must produce identical rows.
enum class ScanPath { Reference, Portable, Avx2, Avx512 };

const char* scanPathName(ScanPath path);
bool scanPathSupported(ScanPath path);

// The fastest supported path, chosen once; QUARROW_SCAN_PATH=reference,
// portable, avx2 or avx512 forces one.
ScanPath defaultScanPath();

struct ScanOptions {
    // Size of each read request. The rows do not depend on it.
    std::size_t readSize = 256 * 1024;
    ScanPath path = defaultScanPath();
    // For a sink that takes long rows in parts: how many bytes of a row are
    // gathered before they are handed over. The rows do not depend on it.
    std::size_t rowPartSize = 64 * 1024;
    // Regular files are read ahead on a second thread while the scan works.
    // The rows do not depend on it.
    bool readAhead = true;
};

struct ScanProgress {
    std::uint64_t bytesRead = 0;
    std::int64_t rowsAppended = 0;
    std::optional<std::uint64_t> totalBytes;  // known for regular files only
    // Where the rows (or strings) still to come can begin: at pendingFrom,
    // the start of the one being gathered (with several string encodings,
    // anywhere from there on), or from nextFrom on. A sink that keeps
    // something per position may forget the rest; both 0 tell nothing.
    std::uint64_t pendingFrom = 0;
    std::uint64_t nextFrom = 0;
};

}  // namespace quarrow

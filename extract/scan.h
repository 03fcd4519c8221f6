#pragma once
// The scan: turns the bytes of a file into rows of kept characters.
//
// Bytes the filter keeps are gathered into the current row. A row ends at a
// space byte once it holds more than LineWidth characters, or as soon as it
// holds more than LineWidth + 20. After more than MaxLines rows have ended,
// the scan stops. At the end the current row is appended as the last row,
// even when empty.

#include "row_sink.h"
#include "symbols.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarrow {

class ByteSource;
class CharFilter;

struct ScanLimits {
    std::int32_t maxLines = 30000;
    std::int32_t lineWidth = 80;
};

// Reads MaxLines, then LineWidth, from the texts of their boxes; throws
// Error("'<text>' is not a valid integer value") for the first bad one.
ScanLimits readScanLimits(std::string_view maxLinesText, std::string_view lineWidthText);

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

enum class ScanEnd { EndOfInput, LineLimit, Cancelled };

struct ScanOutcome {
    ScanEnd end;
    std::int64_t rowsAppended;  // the last row included, so LastLine is this - 1
};

// Scans an open source into `sink`, appending only. Errors are thrown as
// quarrow::Error; the rows appended before one stay with the sink, which
// counts them itself.
ScanOutcome scanSource(ByteSource& source, const ScanLimits& limits, const CharFilter& filter, RowSink& sink,
                       const ScanOptions& options = {});

// Opens the file at `path` and scans it. A failed open throws before the
// sink is given anything.
ScanOutcome scanFile(const std::string& path, const ScanLimits& limits, const SymbolSet& symbols, RowSink& sink,
                     const ScanOptions& options = {});

}  // namespace quarrow

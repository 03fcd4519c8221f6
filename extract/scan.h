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
};

enum class ScanEnd { EndOfInput, LineLimit, Cancelled };

// Scans an open source into `sink`. Sets lastLine to -1 first and adds 1 for
// every row appended, so after a failure it still counts the rows appended.
// Does not remove rows first.
ScanEnd scanSource(ByteSource& source, const ScanLimits& limits, const CharFilter& filter,
                   RowSink& sink, std::int64_t& lastLine, const ScanOptions& options = {});

// The whole scan of a file by path: read the limits, remove all rows, open
// the file, scan it. Errors are thrown as quarrow::Error; lastLine keeps its
// value when the limits or the open fail.
ScanEnd scanFile(const std::string& path, std::string_view maxLinesText,
                 std::string_view lineWidthText, const SymbolSet& symbols, RowSink& sink,
                 std::int64_t& lastLine, const ScanOptions& options = {});

}  // namespace quarrow

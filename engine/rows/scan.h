#pragma once
// The scan: turns the bytes of a file into rows of kept characters.
//
// Bytes the filter keeps are gathered into the current row. A row ends at a
// space byte once it holds more than LineWidth characters, or as soon as it
// holds more than LineWidth + 20. After more than MaxLines rows have ended,
// the scan stops. At the end the current row is appended as the last row,
// even when empty.

#include "base/scan_options.h"
#include "base/symbols.h"
#include "rows/row_sink.h"
#include "rows/scan_limits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarrow {

class ByteSource;
class CharFilter;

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

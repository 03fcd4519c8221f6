#pragma once
// Where a scan's rows go. The scan knows nothing about who receives them:
// the window's row store, the command-line printer and test recorders are
// all sinks.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarrow {

struct ScanProgress {
    std::uint64_t bytesRead = 0;
    std::int64_t rowsAppended = 0;
    std::optional<std::uint64_t> totalBytes;  // known for regular files only
};

class RowSink {
public:
    virtual ~RowSink() = default;

    virtual void removeAllRows() = 0;

    // Appends one row (bytes 32..126, no line break). Throws quarrow::Error
    // when the row cannot be taken; the scan then stops with that error.
    virtual void appendRow(std::string_view row) = 0;

    // Asked after every read. Answering false ends the scan the way the line
    // limit does: the row being gathered becomes the last row.
    virtual bool keepGoing(const ScanProgress&) { return true; }
};

}  // namespace quarrow

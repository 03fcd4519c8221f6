#pragma once
// Streams each row to the output as the scan appends it, keeping none. A
// long row goes out in parts while it is gathered, so memory stays flat
// whatever the row length. With an offset radix, each row's offset goes
// before it.

#include "io/buffered_writer.h"
#include "cli/offset_column.h"
#include "rows/row_sink.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarrow::cli {

class StreamSink : public RowSink {
public:
    StreamSink(BufferedWriter& out, bool crlf, std::optional<OffsetRadix> offsetRadix = std::nullopt)
        : out_(out), lineEnd_(crlf ? "\r\n" : "\n"), offsetRadix_(offsetRadix)
    {
    }

    void appendRow(std::string_view row, std::uint64_t offset) override
    {
        startRow(offset);
        out_.write(row);
        out_.write(lineEnd_);
        rowStarted_ = false;
    }

    bool takesRowParts() const override { return true; }
    void appendRowPart(std::string_view part, std::uint64_t rowOffset) override
    {
        startRow(rowOffset);
        out_.write(part);
    }

    bool keepGoing(const ScanProgress&) override;

    // -f: written before each row (and before its offset), "name: ".
    void setRowPrefix(std::string prefix) { rowPrefix_ = std::move(prefix); }

private:
    void startRow(std::uint64_t offset)
    {
        if (!rowStarted_)
            out_.write(rowPrefix_);
        if (offsetRadix_ && !rowStarted_) {
            OffsetColumnBuffer buffer;
            out_.write(offsetColumn(offset, *offsetRadix_, buffer));
        }
        rowStarted_ = true;
    }

    BufferedWriter& out_;
    std::string_view lineEnd_;
    std::optional<OffsetRadix> offsetRadix_;
    std::string rowPrefix_;
    bool rowStarted_ = false;
};

}  // namespace quarrow::cli

#pragma once
// Streams each row to the output as the scan appends it, keeping none. A
// long row goes out in parts while it is gathered, so memory stays flat
// whatever the row length.

#include "buffered_writer.h"
#include "row_sink.h"

#include <string_view>

namespace quarrow::cli {

class StreamSink : public RowSink {
public:
    StreamSink(BufferedWriter& out, bool crlf) : out_(out), lineEnd_(crlf ? "\r\n" : "\n") {}

    void appendRow(std::string_view row, std::uint64_t /*offset*/) override
    {
        out_.write(row);
        out_.write(lineEnd_);
    }

    bool takesRowParts() const override { return true; }
    void appendRowPart(std::string_view part, std::uint64_t /*rowOffset*/) override { out_.write(part); }

    bool keepGoing(const ScanProgress&) override;

private:
    BufferedWriter& out_;
    std::string_view lineEnd_;
};

}  // namespace quarrow::cli

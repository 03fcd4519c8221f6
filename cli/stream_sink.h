#pragma once
// Streams each row to the output as the scan appends it, keeping none.

#include "output_writer.h"
#include "row_sink.h"

#include <string_view>

namespace quarrow::cli {

class StreamSink : public RowSink {
public:
    StreamSink(OutputWriter& out, bool crlf) : out_(out), lineEnd_(crlf ? "\r\n" : "\n") {}

    // Nothing has been written when a scan starts, so there is nothing to remove.
    void removeAllRows() override {}

    void appendRow(std::string_view row) override
    {
        out_.write(row);
        out_.write(lineEnd_);
    }

    bool keepGoing(const ScanProgress&) override;

private:
    OutputWriter& out_;
    std::string_view lineEnd_;
};

}  // namespace quarrow::cli

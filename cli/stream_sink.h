#pragma once
// Streams each row to the output as the scan appends it, keeping none. A
// long row goes out in parts while it is gathered, so memory stays flat
// whatever the row length. With an offset radix, each row's offset goes
// before it.

#include "io/buffered_writer.h"
#include "base/file_place.h"
#include "cli/offset_column.h"
#include "cli/place_column.h"
#include "places/place_cursor.h"
#include "rows/row_sink.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarrow::cli {

class StreamSink : public RowSink {
public:
    StreamSink(BufferedWriter& out, bool crlf, std::optional<OffsetRadix> offsetRadix = std::nullopt)
        : out_(out), lineEnd_(crlf ? "\r\n" : "\n"), offsetRadix_(offsetRadix),
          placeColumn_(offsetRadix.value_or(OffsetRadix::Decimal))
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

    // With a mapped disk image: each row's place follows its offset.
    void setPlaces(const PlaceFinder* places)
    {
        if (places)
            places_.emplace(*places);
    }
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
        if (places_ && !rowStarted_) {
            placeText_.clear();
            placeColumn_.append(placeText_, places_->placeOf(offset));
            out_.write(placeText_);
        }
        rowStarted_ = true;
    }

    BufferedWriter& out_;
    std::string_view lineEnd_;
    std::optional<OffsetRadix> offsetRadix_;
    std::string rowPrefix_;
    bool rowStarted_ = false;
    std::optional<PlaceCursor> places_;
    std::string placeText_;
    PlaceColumn placeColumn_;
};

}  // namespace quarrow::cli

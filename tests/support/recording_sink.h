#pragma once
// A sink that keeps every row as a string, and its offset, for comparing
// scans in tests.

#include "rows/row_sink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarrow::testing {

class RecordingSink : public RowSink {
public:
    std::vector<std::string> rows;
    std::vector<std::uint64_t> offsets;

    void appendRow(std::string_view row, std::uint64_t offset) override
    {
        rows.emplace_back(row);
        offsets.push_back(offset);
    }
};

// Takes long rows in parts and joins them again, so its rows can be compared
// with those of a sink that takes whole rows. A row whose parts disagree on
// its offset is recorded with offset UINT64_MAX.
class RecordingPartsSink : public RecordingSink {
public:
    std::size_t parts = 0;

    bool takesRowParts() const override { return true; }
    void appendRowPart(std::string_view part, std::uint64_t rowOffset) override
    {
        if (started_.empty())
            startedAt_ = rowOffset;
        else if (rowOffset != startedAt_)
            startedAt_ = UINT64_MAX;
        started_.append(part);
        ++parts;
    }
    void appendRow(std::string_view rest, std::uint64_t offset) override
    {
        const bool partsAgree = started_.empty() || startedAt_ == offset;
        started_.append(rest);
        rows.push_back(std::move(started_));
        offsets.push_back(partsAgree ? offset : UINT64_MAX);
        started_.clear();
    }

private:
    std::string started_;
    std::uint64_t startedAt_ = 0;
};

}  // namespace quarrow::testing

#pragma once
// A sink that keeps every row as a string, for comparing scans in tests.

#include "row_sink.h"

#include <string>
#include <vector>

namespace quarrow::testing {

class RecordingSink : public RowSink {
public:
    std::vector<std::string> rows;

    void appendRow(std::string_view row) override { rows.emplace_back(row); }
};

// Takes long rows in parts and joins them again, so its rows can be compared
// with those of a sink that takes whole rows.
class RecordingPartsSink : public RecordingSink {
public:
    std::size_t parts = 0;

    bool takesRowParts() const override { return true; }
    void appendRowPart(std::string_view part) override
    {
        started_.append(part);
        ++parts;
    }
    void appendRow(std::string_view rest) override
    {
        started_.append(rest);
        rows.push_back(std::move(started_));
        started_.clear();
    }

private:
    std::string started_;
};

}  // namespace quarrow::testing

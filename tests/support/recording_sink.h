#pragma once
// A sink that keeps every row as a string, for comparing scans in tests.

#include "row_sink.h"

#include <string>
#include <vector>

namespace quarrow::testing {

class RecordingSink : public RowSink {
public:
    std::vector<std::string> rows;
    int removeAllCalls = 0;

    void removeAllRows() override
    {
        ++removeAllCalls;
        rows.clear();
    }
    void appendRow(std::string_view row) override { rows.emplace_back(row); }
};

}  // namespace quarrow::testing

#pragma once
// The two numbers that shape the rows: read once from their boxes' texts.

#include <cstdint>
#include <string_view>

namespace quarrow {

struct ScanLimits {
    std::int32_t maxLines = 30000;
    std::int32_t lineWidth = 80;
};

// Reads MaxLines, then LineWidth, from the texts of their boxes; throws
// Error("'<text>' is not a valid integer value") for the first bad one.
ScanLimits readScanLimits(std::string_view maxLinesText, std::string_view lineWidthText);

}  // namespace quarrow

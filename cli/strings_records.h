#pragma once
// The CSV and JSON Lines records live beside the engine, so the strings
// window exports what quarrow-scan prints; the CLI keeps its names for them.

#include "strings/string_records.h"

namespace quarrow::cli {

using quarrow::appendCsvRecord;
using quarrow::appendJsonRecord;
using quarrow::csvHeader;
using quarrow::kCsvHeader;
using quarrow::kCsvHeaderWithOrigin;

}  // namespace quarrow::cli

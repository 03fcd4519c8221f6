#pragma once
// quarrow-scan --strings: reads the mode's options, scans, prints, and
// returns the exit status (the same statuses as the row scan).

#include "cli/cli_options.h"
#include "cli/strings_printer.h"
#include "strings/strings_scan.h"

#include <optional>

namespace quarrow::cli {

struct StringsSettings {
    StringsOptions options;
    StringsFormat format = StringsFormat::Text;
    TextStyle style;
    RecordFields fields;  // origins and places are set by the scan that prints
};

// Reads the mode's option texts; throws UsageError naming the first bad one.
StringsSettings readStringsSettings(const CliOptions& cli);

// Throws OutputClosed or Interrupted like the row scan; main turns them into
// exit statuses.
int runStrings(const CliOptions& options);

}  // namespace quarrow::cli

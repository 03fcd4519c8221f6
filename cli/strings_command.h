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

// What -U makes of UTF-8 sequences (Off for its default mode); throws
// UsageError when the text names no mode. The find mode reads -U too.
StringsOptions::Utf8Sequences utf8SequencesOf(const std::string& unicodeText);

// --charset, --script and --keep-noise into `options`; throws UsageError
// naming the first bad one.
void readCharsetOptions(const CliOptions& cli, StringsOptions& options);

// Throws OutputClosed or Interrupted like the row scan; main turns them into
// exit statuses.
int runStrings(const CliOptions& options);

}  // namespace quarrow::cli

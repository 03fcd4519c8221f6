#pragma once
// quarrow-scan --strings: reads the mode's options, scans, prints, and
// returns the exit status (the same statuses as the row scan).

#include "cli/cli_options.h"

namespace quarrow::cli {

// Throws OutputClosed or Interrupted like the row scan; main turns them into
// exit statuses.
int runStrings(const CliOptions& options);

}  // namespace quarrow::cli

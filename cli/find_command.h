#pragma once
// quarrow-scan --find: the finds in the strings of FILE, or their histogram.

#include "cli/cli_options.h"

namespace quarrow::cli {

// Returns the exit status.
int runFind(const CliOptions& cli);

}  // namespace quarrow::cli

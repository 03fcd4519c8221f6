#pragma once
// quarrow-scan over several files, the files in folders (-r) and every core
// (-j): each file is scanned as it would be alone, by a pool of workers, and
// the output comes in the order of the files, as one thread would write it.
// A large file in strings mode is cut into pages that are scanned side by
// side. A file that cannot be read is reported ("quarrow-scan: PATH: ...")
// and the others still run; the exit status is then 1.

#include "cli/cli_options.h"

namespace quarrow::cli {

// Several files, -r, -f or -j, or the strings mode over one file (whose
// pages then run on every core; looking inside compressed data and standard
// input stay on the one-file path).
bool wantsManyFiles(const CliOptions& options);

// Throws OutputClosed or Interrupted like the one-file scans.
int runManyFiles(const CliOptions& options);

}  // namespace quarrow::cli

#pragma once
// What a failed write to the output means for quarrow-scan, beyond the I/O
// message every writer reports.

namespace quarrow::cli {

// Thrown when the reader of the output has gone away (EPIPE while SIGPIPE is
// ignored); the program then ends quietly like a filter killed by SIGPIPE.
struct OutputClosed {};

// The output writer's trouble hook: throws OutputClosed for EPIPE, and
// Interrupted when Ctrl-C cut a write short, since a reader that does not
// keep up would otherwise be waited on again.
void onOutputTrouble(int systemError);

}  // namespace quarrow::cli

#pragma once
// Ctrl-C asks the scan to stop; the scan then ends the way the line limit
// ends it, and what was written stays written.

namespace quarrow::cli {

// Installs the SIGINT handler (without SA_RESTART, so a blocked write or wait
// returns early).
void installInterruptHandler();

bool interruptRequested();

// Thrown when Ctrl-C cuts a blocked write short: the output's reader is
// stuck, and waiting on it again would ignore the interrupt.
struct Interrupted {};

}  // namespace quarrow::cli

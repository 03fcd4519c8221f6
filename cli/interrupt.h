#pragma once
// Ctrl-C asks the scan to stop; the scan then ends the way the line limit
// ends it, and what was written stays written.

namespace quarrow::cli {

// Installs the SIGINT handler (without SA_RESTART, so a blocked write or wait
// returns early).
void installInterruptHandler();

bool interruptRequested();

// Thrown where waiting on more output would outlast an interrupt.
struct Interrupted {};

}  // namespace quarrow::cli

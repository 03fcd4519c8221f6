/*
 * The SIGINT handler only sets a flag that interruptRequested() polls; nothing resets it, so one
 * Ctrl-C stays seen for the rest of the run.
 */
#include "cli/interrupt.h"

#include <csignal>

namespace quarrow::cli {
namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void onInterrupt(int)
{
    requested = 1;
}

}  // namespace

void installInterruptHandler()
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
}

bool interruptRequested()
{
    return requested != 0;
}

}  // namespace quarrow::cli

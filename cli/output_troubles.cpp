#include "cli/output_troubles.h"

#include "cli/interrupt.h"

#include <cerrno>

namespace quarrow::cli {

void onOutputTrouble(int systemError)
{
    // 0 stands for a write the system cut short.
    if ((systemError == EINTR || systemError == 0) && interruptRequested())
        throw Interrupted{};
    if (systemError == EPIPE)
        throw OutputClosed{};
}

}  // namespace quarrow::cli

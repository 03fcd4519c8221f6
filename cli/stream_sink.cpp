/*
 * Tells the scan to stop once an interrupt has been requested.
 */
#include "cli/stream_sink.h"

#include "cli/interrupt.h"

namespace quarrow::cli {

bool StreamSink::keepGoing(const ScanProgress&)
{
    return !interruptRequested();
}

}  // namespace quarrow::cli

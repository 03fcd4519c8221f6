#include "stream_sink.h"

#include "interrupt.h"

namespace quarrow::cli {

bool StreamSink::keepGoing(const ScanProgress&)
{
    return !interruptRequested();
}

}  // namespace quarrow::cli

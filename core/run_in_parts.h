#pragma once
// Work over millions of strings, cut into parts that run on every core and
// stop soon after a cancel: each part is short, and no new part starts once
// the control is cancelled.

#include "core/background_run.h"

#include <cstddef>
#include <functional>

namespace quarrow::core {

// Runs part(0, t) to part(count - 1, t), each once, on this thread and the
// other cores' threads, t being the thread's number below partThreads() (for
// whatever each thread keeps of its own); parts are handed out in order and
// each one counts as done in the control's progress. Returns false when cancelled before every part
// ran. What a part throws is rethrown once every thread has stopped.
using Part = std::function<void(std::size_t part, unsigned thread)>;
bool runInParts(std::size_t count, const Part& part, RunControl& control);

// How many threads runInParts uses.
unsigned partThreads();

}  // namespace quarrow::core

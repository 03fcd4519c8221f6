/*
 * Runs the work on its own thread and stores any exception for rethrowFailure(); destruction
 * cancels, then joins, so the thread never outlives the object.
 */
#include "core/background_run.h"

#include <utility>

namespace quarrow::core {

BackgroundRun::~BackgroundRun()
{
    cancel();
    join();
}

void BackgroundRun::start(std::function<void()> finished)
{
    onFinished_ = std::move(finished);
    thread_ = std::thread([this] {
        try {
            work_(control_);
        } catch (...) {
            failure_ = std::current_exception();
        }
        // Release pairs with isFinished()'s acquire, so failure_ and the work's results are
        // visible once it reads true.
        finished_.store(true, std::memory_order_release);
        if (onFinished_)
            onFinished_();
    });
}

void BackgroundRun::join()
{
    if (thread_.joinable())
        thread_.join();
}

void BackgroundRun::rethrowFailure() const
{
    if (failure_)
        std::rethrow_exception(failure_);
}

}  // namespace quarrow::core

/*
 * Spreads count numbered parts over up to partThreads() threads, the calling one included. Each
 * thread takes the next index from one shared atomic counter until the parts run out, the control
 * is cancelled or a part throws. The first exception is kept under a lock and rethrown only after
 * every helper is joined.
 */
#include "core/run_in_parts.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quarrow::core {
namespace {

// More threads than this gain little on memory-bound passes.
constexpr unsigned kMostThreads = 8;

}  // namespace

unsigned partThreads()
{
    // hardware_concurrency may be 0 when unknown; the clamp makes that one thread.
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

bool runInParts(std::size_t count, const Part& part, RunControl& control)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&](unsigned thread) {
        try {
            for (;;) {
                // Checked before each part, so no new part starts after a cancel or another
                // thread's failure; parts already running finish.
                if (control.cancelled() || failed.load(std::memory_order_relaxed))
                    return;
                const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
                if (i >= count)
                    return;
                part(i, thread);
                control.partDone(count);
            }
        } catch (...) {
            const std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            failed.store(true, std::memory_order_relaxed);
        }
    };
    // There are never more threads than parts: 3 parts on 8 cores start 2 helpers plus this
    // thread. With count 0, no helper starts and work(0) returns at once.
    const auto helpers = static_cast<std::size_t>(std::min<std::size_t>(partThreads(), count));
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < helpers; ++t) {
        try {
            threads.emplace_back(work, static_cast<unsigned>(t));
        } catch (const std::system_error&) {
            break;  // no more threads to be had: fewer do the work
        }
    }
    work(0);
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
    // next reaches count only once every index was handed out, so false means a part never ran or
    // a cancel came.
    return next.load() >= count && !control.cancelled();
}

}  // namespace quarrow::core

/*
 * Runs one core scan on a thread of its own. start launches run, which passes keepScanning to the
 * core's scan as its progress check, then records the scan's end or exception and sets finished_
 * before calling the finish callback. The counters and the cancel flag are atomics shared with the
 * watching thread, while end_ and failure_ are plain fields meant for reading after join.
 */
#include "ui/scan_worker.h"

#include <utility>

namespace quarrow::ui {

ScanWorker::ScanWorker(core::WindowCore& core, core::ScanSettings settings)
    : core_(core), settings_(std::move(settings))
{
}

ScanWorker::~ScanWorker()
{
    // Cancelling first makes a running scan stop at its next progress check, so the join below
    // does not wait for the whole input.
    cancel();
    join();
}

void ScanWorker::start(std::function<void()> finished)
{
    onFinished_ = std::move(finished);
    thread_ = std::thread([this] { run(); });
}

bool ScanWorker::keepScanning(const ScanProgress& progress)
{
    bytesRead_.store(progress.bytesRead, std::memory_order_relaxed);
    rowsAppended_.store(progress.itemsFound, std::memory_order_relaxed);
    if (progress.totalBytes)
        totalBytes_.store(static_cast<std::int64_t>(*progress.totalBytes), std::memory_order_relaxed);
    return !cancelled_.load(std::memory_order_relaxed);
}

void ScanWorker::run()
{
    try {
        end_ = core_.scan(settings_, [this](const ScanProgress& p) { return keepScanning(p); });
    } catch (...) {
        failure_ = std::current_exception();
    }
    finished_.store(true, std::memory_order_release);
    if (onFinished_)
        onFinished_();
}

ScanWorker::Snapshot ScanWorker::progress() const
{
    return {bytesRead_.load(std::memory_order_relaxed), rowsAppended_.load(std::memory_order_relaxed),
            totalBytes_.load(std::memory_order_relaxed)};
}

void ScanWorker::join()
{
    if (thread_.joinable())
        thread_.join();
}

void ScanWorker::rethrowFailure() const
{
    if (failure_)
        std::rethrow_exception(failure_);
}

}  // namespace quarrow::ui

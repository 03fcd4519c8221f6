#pragma once
// Runs one scan of the window's core on its own thread so the window can
// show progress and take a cancel. Meanwhile the window reads nothing of the
// core but the few atomic counters here; it reads the rows after join().

#include "core/window_core.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

namespace quarrow::ui {

class ScanWorker {
public:
    struct Snapshot {
        std::uint64_t bytesRead = 0;
        std::int64_t rowsAppended = 0;
        std::int64_t totalBytes = -1;  // -1 when the size is not known
    };

    ScanWorker(core::WindowCore& core, core::ScanSettings settings);
    ~ScanWorker();  // cancels and joins
    ScanWorker(const ScanWorker&) = delete;
    ScanWorker& operator=(const ScanWorker&) = delete;

    // Starts the thread; `finished` is called on that thread as its last act.
    void start(std::function<void()> finished);

    // Asks the scan to stop at its next check; safe from any thread.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }

    bool isFinished() const { return finished_.load(std::memory_order_acquire); }
    Snapshot progress() const;

    // Waits for the thread. Afterwards the results below may be read.
    void join();

    ScanEnd end() const { return end_; }
    // Rethrows the scan's failure, if any.
    void rethrowFailure() const;

private:
    void run();
    bool keepScanning(const ScanProgress& progress);

    core::WindowCore& core_;
    core::ScanSettings settings_;
    ScanEnd end_ = ScanEnd::EndOfInput;
    std::exception_ptr failure_;
    std::function<void()> onFinished_;

    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::uint64_t> bytesRead_{0};
    std::atomic<std::int64_t> rowsAppended_{0};
    std::atomic<std::int64_t> totalBytes_{-1};
    std::thread thread_;
};

}  // namespace quarrow::ui

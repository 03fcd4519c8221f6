#pragma once
// One piece of work on a thread of its own, so a window can keep answering:
// a scan, a strings run, a filter or sort of the strings table, an export.
// The work sees a RunControl, which says whether to stop and takes its
// progress; the window reads only the control's counters until the thread
// is joined, then the work's results.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <thread>

namespace quarrow::core {

// What running work shares with whoever waits for it. Safe from any thread.
class RunControl {
public:
    struct Snapshot {
        std::uint64_t done = 0;   // bytes read, or parts of the stage done
        std::int64_t found = 0;   // rows or strings found so far
        std::int64_t total = -1;  // what `done` runs up to; -1 when not known
        int stage = 0;            // work in stages: the one under way, from 1
        int stages = 0;           // and how many there are

        // How much of the work is done, from 0 to 1.
        double share() const
        {
            const double part = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0;
            const double whole = stages > 0 ? (stage - 1 + std::min(part, 1.0)) / stages : part;
            return std::clamp(whole, 0.0, 1.0);
        }
    };

    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    void report(std::uint64_t done, std::int64_t found, std::optional<std::uint64_t> total = std::nullopt)
    {
        done_.store(done, std::memory_order_relaxed);
        found_.store(found, std::memory_order_relaxed);
        if (total)
            total_.store(static_cast<std::int64_t>(*total), std::memory_order_relaxed);
    }
    // For work in parts: one more part done of `total`.
    void partDone(std::uint64_t total)
    {
        total_.store(static_cast<std::int64_t>(total), std::memory_order_relaxed);
        done_.fetch_add(1, std::memory_order_relaxed);
    }
    // For work in stages, each in parts: how many stages there will be
    // (about: a stage past them shows as all done), and the next one begins.
    void planStages(int stages)
    {
        stages_.store(stages, std::memory_order_relaxed);
        stage_.store(0, std::memory_order_relaxed);
    }
    void nextStage()
    {
        done_.store(0, std::memory_order_relaxed);
        total_.store(-1, std::memory_order_relaxed);
        stage_.fetch_add(1, std::memory_order_relaxed);
    }

    Snapshot progress() const
    {
        return {done_.load(std::memory_order_relaxed), found_.load(std::memory_order_relaxed),
                total_.load(std::memory_order_relaxed), stage_.load(std::memory_order_relaxed),
                stages_.load(std::memory_order_relaxed)};
    }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::int64_t> found_{0};
    std::atomic<std::int64_t> total_{-1};
    std::atomic<int> stage_{0};
    std::atomic<int> stages_{0};
};

class BackgroundRun {
public:
    using Work = std::function<void(RunControl&)>;

    explicit BackgroundRun(Work work) : work_(std::move(work)) {}
    ~BackgroundRun();  // cancels and joins
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    // Starts the thread; `finished` is called on that thread as its last act.
    void start(std::function<void()> finished = {});

    // Asks the work to stop at its next check.
    void cancel() { control_.cancel(); }
    bool cancelled() const { return control_.cancelled(); }

    bool isFinished() const { return finished_.load(std::memory_order_acquire); }
    RunControl::Snapshot progress() const { return control_.progress(); }

    // Waits for the thread. Afterwards the work's results may be read.
    void join();

    // Rethrows what the work threw, if anything.
    void rethrowFailure() const;

private:
    Work work_;
    RunControl control_;
    std::exception_ptr failure_;
    std::function<void()> onFinished_;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace quarrow::core

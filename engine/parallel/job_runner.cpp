/*
 * Runs jobs on a pool in which the calling thread is one of the workers. Each worker takes a job
 * and its number under one mutex, so the numbers follow the source's order. It then waits until
 * the job is close enough to the output head, runs it through a JobOutput and finishes it. The
 * first failure stops the ordered output, which makes the other workers unwind through
 * OutputStopped.
 */
#include "parallel/job_runner.h"

#include <exception>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace quarrow {
namespace {

class Pool {
public:
    Pool(JobSource& source, OrderedOutput& output, std::uint64_t jobsAhead)
        : source_(source), output_(output), jobsAhead_(jobsAhead)
    {
    }

    void work()
    {
        for (;;) {
            std::unique_ptr<Job> job;
            std::uint64_t number = 0;
            {
                std::lock_guard lock(mutex_);
                if (failed_)
                    return;
                try {
                    job = source_.next();
                } catch (...) {
                    fail(std::current_exception());
                    return;
                }
                if (!job)
                    return;
                number = nextNumber_++;
            }
            try {
                output_.waitForTurnWithin(number, jobsAhead_);
                JobOutput out(output_, number);
                job->run(out);
                output_.finish(number);
            } catch (const OutputStopped&) {
                return;
            } catch (...) {
                std::lock_guard lock(mutex_);
                fail(std::current_exception());
                return;
            }
        }
    }

    void rethrow()
    {
        if (error_)
            std::rethrow_exception(error_);
    }

private:
    // Under mutex_.
    void fail(std::exception_ptr error)
    {
        // Only the first error is kept; stop() wakes every worker that is waiting.
        if (!error_)
            error_ = error;
        failed_ = true;
        output_.stop();
    }

    JobSource& source_;
    OrderedOutput& output_;
    const std::uint64_t jobsAhead_;
    std::mutex mutex_;
    std::uint64_t nextNumber_ = 0;
    bool failed_ = false;
    std::exception_ptr error_;
};

}  // namespace

void runJobs(JobSource& source, OutputDestination& destination, const JobRunnerSettings& settings)
{
    OrderedOutput output(destination, settings.heldBudget);
    const unsigned workers = settings.workers < 1 ? 1 : settings.workers;
    // With one worker the window is 1, so a job starts only at the head. Otherwise at least one
    // job per worker may run: 4 workers with jobsAhead 8 give 8, and 12 workers give 12.
    Pool pool(source, output, workers == 1 ? 1 : std::max<std::uint64_t>(settings.jobsAhead, workers));
    std::vector<std::thread> threads;
    try {
        for (unsigned i = 1; i < workers; ++i)
            threads.emplace_back([&pool] { pool.work(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for still give the same output.
    }
    pool.work();
    for (std::thread& thread : threads)
        thread.join();
    // This runs after every join, so no thread still touches the pool or the output.
    pool.rethrow();
}

unsigned availableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts the processors this process may use; hardware_concurrency, and then
    // 1, are used when the mask is unavailable.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware == 0 ? 1 : hardware;
}

}  // namespace quarrow

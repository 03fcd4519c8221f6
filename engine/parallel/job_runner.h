#pragma once
// A pool of workers over a list of jobs: each worker takes the next job,
// runs it and writes through the ordered output, so the output is the one a
// single thread would write, whatever the number of workers.

#include "io/buffered_writer.h"
#include "parallel/ordered_output.h"

#include <cstdint>
#include <memory>

namespace quarrow {

// What a running job writes to: its place in the ordered output.
class JobOutput final : public ByteDrain {
public:
    JobOutput(OrderedOutput& ordered, std::uint64_t job) : ordered_(ordered), job_(job) {}

    void take(std::string_view bytes) override { ordered_.write(job_, OutputChannel::Out, bytes); }
    void out(std::string_view bytes) { ordered_.write(job_, OutputChannel::Out, bytes); }
    void err(std::string_view bytes) { ordered_.write(job_, OutputChannel::Err, bytes); }
    // The output ends with this job: the scan in it was interrupted.
    void endHere() { ordered_.endAfter(job_); }
    // True once the output has stopped (a failed write elsewhere): a job may
    // then end early; its writes would only throw.
    bool stopped() const { return ordered_.stopped(); }

private:
    OrderedOutput& ordered_;
    std::uint64_t job_;
};

class Job {
public:
    virtual ~Job() = default;
    // Runs on a worker thread. An exception other than OutputStopped stops
    // every job and is thrown again by runJobs().
    virtual void run(JobOutput& out) = 0;
};

// Hands out the jobs in output order; called by one worker at a time.
class JobSource {
public:
    virtual ~JobSource() = default;
    // The next job, or null when there are no more.
    virtual std::unique_ptr<Job> next() = 0;
};

struct JobRunnerSettings {
    unsigned workers = 1;
    // Bytes held for jobs that wrote ahead of their turn (see OrderedOutput).
    std::size_t heldBudget = std::size_t{64} << 20;
    // How many jobs past the head may start.
    std::uint64_t jobsAhead = 8;
};

// Runs every job the source gives; with one worker, all on the calling
// thread. Throws the first job's exception after the workers have stopped.
void runJobs(JobSource& source, OutputDestination& destination, const JobRunnerSettings& settings);

// The number of processors this process may run on (at least 1).
unsigned availableProcessors();

}  // namespace quarrow

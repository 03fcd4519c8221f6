#pragma once
// The output of jobs that run side by side, written in the order the jobs
// were handed out, as if one thread had run them one after the other.
//
// Jobs are numbered from 0 in that order. The job at the head (the lowest
// number not yet finished) writes straight through; a later job's bytes wait
// here until every job before it has finished. What waits is bounded: a job
// whose bytes would take the held total past the budget waits for its turn
// instead, so memory stays within the budget however much the jobs write.
// The head never waits, so the jobs always move on.

#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// Standard output and standard error: both keep the jobs' order.
enum class OutputChannel { Out, Err };

// Where the ordered bytes finally go. Only the head job's thread writes, so
// an implementation needs no lock of its own.
class OutputDestination {
public:
    virtual ~OutputDestination() = default;
    // Throws whatever the write throws (the I/O error, a closed reader).
    virtual void write(OutputChannel channel, std::string_view bytes) = 0;
};

// Thrown in jobs still running once the output has stopped; it only unwinds
// them, the reason is the exception passed to stop().
struct OutputStopped {};

class OrderedOutput {
public:
    OrderedOutput(OutputDestination& destination, std::size_t budget);
    OrderedOutput(const OrderedOutput&) = delete;
    OrderedOutput& operator=(const OrderedOutput&) = delete;

    void write(std::uint64_t job, OutputChannel channel, std::string_view bytes);

    // The job wrote all it will; the jobs after it may follow.
    void finish(std::uint64_t job);

    // Waits until `job` is fewer than `ahead` jobs past the head, so that the
    // jobs started ahead of their turn stay few.
    void waitForTurnWithin(std::uint64_t job, std::uint64_t ahead);

    // The output ends with this job (a scan was interrupted in it): what the
    // jobs after it wrote or write is dropped, so the output is a prefix of
    // the one a single thread would have written.
    void endAfter(std::uint64_t job);

    // Ends everything: waiting jobs and later writes throw OutputStopped.
    void stop();
    bool stopped() const;

private:
    struct Chunk {
        OutputChannel channel;
        std::string bytes;
    };
    struct Held {
        std::vector<Chunk> chunks;
        std::size_t bytes = 0;
        bool finished = false;
    };

    void throwIfStopped() const;
    // Pieces written out are kept for the next ones held, their memory
    // still mapped; under mutex_.
    std::string takeSpare();
    void keepSpare(std::string&& piece);
    static constexpr std::size_t kSparePieces = 16;
    static constexpr std::size_t kSpareCapacity = std::size_t{1} << 20;

    OutputDestination& destination_;
    const std::size_t budget_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t head_ = 0;
    std::map<std::uint64_t, Held> held_;
    std::size_t heldBytes_ = 0;
    std::vector<std::string> spare_;
    std::uint64_t lastJob_ = UINT64_MAX;
    bool stopping_ = false;
};

}  // namespace quarrow

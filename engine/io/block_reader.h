#pragma once
// Hands the scan its input in blocks. A regular file is read ahead on a
// second thread into a few buffers, so the kernel's copy of the next blocks
// overlaps the scan of this one (on this machine's page cache the copy is a
// third of a scan). When the scan turns out to outrun the reads, they come
// back to the calling thread. Pipes, devices and sources that report on their
// reads are read on the calling thread as their bytes arrive. Either way the
// blocks hold the same bytes in the same order, so the rows cannot depend on it.

#include "io/byte_source.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace quarrow {

// How long a scan waits for a silent pipe or device at a time before it asks
// whether to keep going, so it stays cancellable.
inline constexpr int kWaitSliceMs = 50;

}  // namespace quarrow

namespace quarrow::detail {

class BlockReader {
public:
    // Reads of `readSize` bytes; readAhead false keeps every read on the
    // calling thread whatever the source.
    BlockReader(ByteSource& source, std::size_t readSize, bool readAhead);
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // Like ByteSource::read: the byte count of the next block, 0 at the end,
    // ByteSource::kNotReady while a pipe or device is silent. `bytes` points
    // at the block until the next call. A read error is thrown here, after
    // every block read before it.
    std::size_t next(const std::uint8_t*& bytes);

    // Whether the block next() handed out last begins apart from the one
    // before (ByteSource::lastReadBeginsApart). A source that tells is read
    // on the calling thread, one read per block, so it can answer.
    bool blockBeginsApart() const { return beginsApart_; }

    // After kNotReady, as ByteSource::waitReadable.
    void waitReadable(int timeoutMs) { source_.waitReadable(timeoutMs); }

private:
    struct Slot {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
        std::exception_ptr error;
        // Set by the reader once size and error hold, cleared by the scan
        // when it is done with the bytes; changed under mutex_.
        std::atomic<bool> full{false};
    };

    void readAheadLoop();
    void waitUntilFull(const Slot& slot);
    void judgeReadingAhead(bool blockWasReady);
    void stopReader();

    ByteSource& source_;
    const std::size_t readSize_;
    std::size_t slotCount_;
    std::unique_ptr<Slot[]> slots_;

    // Shared with the reading thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    static constexpr std::size_t kNoSlot = SIZE_MAX;
    std::size_t readerWaitsFor_ = kNoSlot;  // the slot whose freeing wakes the reader

    std::size_t nextSlot_ = 0;     // the slot next() hands out next
    bool holdingSlot_ = false;     // the scan still works on the slot before it
    bool draining_ = false;        // the reader has stopped; its blocks are still handed out
    std::size_t blocksJudged_ = 0;
    std::size_t blocksWaitedFor_ = 0;
    bool beginsApart_ = false;
    std::thread reader_;
};

}  // namespace quarrow::detail

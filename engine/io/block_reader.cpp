#include "io/block_reader.h"

#include <chrono>
#include <system_error>

namespace quarrow::detail {
namespace {

// Enough blocks in flight to ride out an uneven scan, few enough to keep
// the memory flat: four reads of the default 256 KiB are 1 MiB.
constexpr std::size_t kAheadSlots = 4;
constexpr std::chrono::microseconds kSpinBeforeSleep{200};
// Blocks watched before the reads may come back to the scan's thread.
constexpr std::size_t kBlocksToJudge = 32;

}  // namespace

BlockReader::BlockReader(ByteSource& source, std::size_t readSize, bool readAhead)
    : source_(source), readSize_(readSize == 0 ? 1 : readSize)
{
    const bool ahead = readAhead && source.readsOnAnyThread();
    slotCount_ = ahead ? kAheadSlots : 1;
    slots_ = std::make_unique<Slot[]>(slotCount_);
    for (std::size_t i = 0; i < slotCount_; ++i)
        slots_[i].bytes = std::make_unique_for_overwrite<std::uint8_t[]>(readSize_);
    if (ahead) {
        try {
            reader_ = std::thread([this] { readAheadLoop(); });
        } catch (const std::system_error&) {
            // No thread to be had (little memory, a process limit): the
            // reads stay on the scan's thread, which is only slower.
            slotCount_ = 1;
        }
    }
}

BlockReader::~BlockReader()
{
    if (reader_.joinable())
        stopReader();
}

std::size_t BlockReader::next(const std::uint8_t*& bytes)
{
    beginsApart_ = false;
    if (holdingSlot_) {
        // The scan is done with the block handed out last: the reader may refill it.
        const std::size_t previousIndex = (nextSlot_ + slotCount_ - 1) % slotCount_;
        bool readerWaits = false;
        {
            std::lock_guard lock(mutex_);
            slots_[previousIndex].full.store(false, std::memory_order_relaxed);
            readerWaits = readerWaitsFor_ == previousIndex;
        }
        if (readerWaits)
            changed_.notify_all();
        holdingSlot_ = false;
    }
    Slot& slot = slots_[nextSlot_];
    if (reader_.joinable()) {
        const bool wasReady = slot.full.load(std::memory_order_acquire);
        waitUntilFull(slot);
        judgeReadingAhead(wasReady);
    } else if (!draining_ || !slot.full.load(std::memory_order_acquire)) {
        // Reads on this thread, from the first block or from where the
        // blocks read ahead end.
        draining_ = false;
        bytes = slots_[0].bytes.get();
        const std::size_t got = source_.read(reinterpret_cast<char*>(slots_[0].bytes.get()), readSize_);
        beginsApart_ = got != 0 && got != ByteSource::kNotReady && source_.lastReadBeginsApart();
        return got;
    }
    if (slot.error)
        std::rethrow_exception(slot.error);
    if (slot.size == 0)
        return 0;  // the end stays in its slot, so later calls answer 0 again
    nextSlot_ = (nextSlot_ + 1) % slotCount_;
    holdingSlot_ = true;
    bytes = slot.bytes.get();
    return slot.size;
}

void BlockReader::judgeReadingAhead(bool blockWasReady)
{
    // A scan that keeps little of its bytes (zeros, say) outruns the reads
    // and waits for nearly every block; then the second thread gains nothing
    // and its hand-overs cost time, so the reads come back to this thread
    // once the blocks already read are handed out.
    if (++blocksJudged_ > kBlocksToJudge)
        return;
    if (!blockWasReady)
        ++blocksWaitedFor_;
    if (blocksJudged_ == kBlocksToJudge && blocksWaitedFor_ * 4 > kBlocksToJudge * 3) {
        stopReader();
        draining_ = true;
    }
}

void BlockReader::stopReader()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    reader_.join();
}

void BlockReader::waitUntilFull(const Slot& slot)
{
    // When the scan outruns the reads (bytes it keeps little of), it waits
    // for nearly every block. A block is moments away, and falling asleep and
    // being woken costs far more than that on a virtual machine, so the scan
    // looks again for a little while before it sleeps.
    const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleep;
    do {
        for (int i = 0; i < 64; ++i) {
            if (slot.full.load(std::memory_order_acquire))
                return;
        }
    } while (std::chrono::steady_clock::now() < until);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return slot.full.load(std::memory_order_acquire); });
}

void BlockReader::readAheadLoop()
{
    for (std::size_t index = 0;; index = (index + 1) % slotCount_) {
        Slot& slot = slots_[index];
        {
            std::unique_lock lock(mutex_);
            if (!stopping_ && slot.full.load(std::memory_order_relaxed)) {
                // The scan is behind. Every wake-up costs more than a read on
                // a virtual machine, so the reader sleeps until half the
                // blocks are free and then reads them in one go. The scan
                // frees blocks in the order they were read, so the last of
                // that half being free means all of it is.
                const std::size_t last = (index + slotCount_ / 2 - 1) % slotCount_;
                readerWaitsFor_ = last;
                changed_.wait(lock, [&] { return stopping_ || !slots_[last].full.load(std::memory_order_relaxed); });
                readerWaitsFor_ = kNoSlot;
            }
            if (stopping_)
                return;
        }
        std::size_t got = 0;
        std::exception_ptr error;
        try {
            for (;;) {
                got = source_.read(reinterpret_cast<char*>(slot.bytes.get()), readSize_);
                if (got != ByteSource::kNotReady)
                    break;
                // Not expected of a file of known size, but harmless: wait and
                // try again unless the scan has ended meanwhile.
                source_.waitReadable(kWaitSliceMs);
                std::lock_guard lock(mutex_);
                if (stopping_)
                    return;
            }
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            slot.size = got;
            slot.error = error;
            slot.full.store(true, std::memory_order_release);
        }
        changed_.notify_all();
        if (got == 0 || error)
            return;
    }
}

}  // namespace quarrow::detail

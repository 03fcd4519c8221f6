#include "block_reader.h"

#include <system_error>

namespace quarrow::detail {
namespace {

// Enough blocks in flight to ride out an uneven scan, few enough to keep
// the memory flat: four reads of the default 256 KiB are 1 MiB.
constexpr std::size_t kAheadSlots = 4;
constexpr int kWaitSliceMs = 50;

}  // namespace

BlockReader::BlockReader(ByteSource& source, std::size_t readSize, bool readAhead)
    : source_(source), readSize_(readSize == 0 ? 1 : readSize)
{
    const bool ahead = readAhead && source.readsOnAnyThread();
    slots_.resize(ahead ? kAheadSlots : 1);
    for (Slot& slot : slots_)
        slot.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(readSize_);
    if (ahead) {
        try {
            reader_ = std::thread([this] { readAheadLoop(); });
        } catch (const std::system_error&) {
            // No thread to be had (little memory, a process limit): the
            // reads stay on the scan's thread, which is only slower.
            slots_.resize(1);
        }
    }
}

BlockReader::~BlockReader()
{
    if (reader_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        reader_.join();
    }
}

std::size_t BlockReader::next(const std::uint8_t*& bytes)
{
    if (!reader_.joinable()) {
        bytes = slots_[0].bytes.get();
        return source_.read(reinterpret_cast<char*>(slots_[0].bytes.get()), readSize_);
    }
    std::unique_lock lock(mutex_);
    if (holdingSlot_) {
        // The scan is done with the block handed out last: the reader may refill it.
        const std::size_t previous = (nextSlot_ + slots_.size() - 1) % slots_.size();
        slots_[previous].full = false;
        holdingSlot_ = false;
        changed_.notify_all();
    }
    Slot& slot = slots_[nextSlot_];
    changed_.wait(lock, [&] { return slot.full; });
    if (slot.error)
        std::rethrow_exception(slot.error);
    if (slot.size == 0)
        return 0;  // the end stays in its slot, so later calls answer 0 again
    nextSlot_ = (nextSlot_ + 1) % slots_.size();
    holdingSlot_ = true;
    bytes = slot.bytes.get();
    return slot.size;
}

void BlockReader::readAheadLoop()
{
    for (std::size_t index = 0;; index = (index + 1) % slots_.size()) {
        Slot& slot = slots_[index];
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !slot.full; });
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
            slot.full = true;
        }
        changed_.notify_all();
        if (got == 0 || error)
            return;
    }
}

}  // namespace quarrow::detail

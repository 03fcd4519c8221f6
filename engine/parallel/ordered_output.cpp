#include "parallel/ordered_output.h"

namespace quarrow {

OrderedOutput::OrderedOutput(OutputDestination& destination, std::size_t budget)
    : destination_(destination), budget_(budget)
{
}

void OrderedOutput::throwIfStopped() const
{
    if (stopping_)
        throw OutputStopped{};
}

void OrderedOutput::write(std::uint64_t job, OutputChannel channel, std::string_view bytes)
{
    if (bytes.empty())
        return;
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            throwIfStopped();
            if (job > lastJob_)
                return;
            if (job == head_)
                break;
            if (heldBytes_ + bytes.size() <= budget_) {
                Held& held = held_[job];
                // A piece of its own, not appended to the last: a string grown
                // to megabytes is copied each time it doubles, into memory the
                // system must map afresh.
                std::string piece = takeSpare();
                piece.assign(bytes);
                held.chunks.push_back({channel, std::move(piece)});
                held.bytes += bytes.size();
                heldBytes_ += bytes.size();
                return;
            }
            changed_.wait(lock);
        }
    }
    // The head owns the destination until it finishes.
    destination_.write(channel, bytes);
}

std::string OrderedOutput::takeSpare()
{
    if (spare_.empty())
        return {};
    std::string piece = std::move(spare_.back());
    spare_.pop_back();
    return piece;
}

void OrderedOutput::keepSpare(std::string&& piece)
{
    // A few pieces of the usual size (a job's buffer) only, so what is kept
    // stays small beside the budget.
    if (spare_.size() < kSparePieces && piece.capacity() <= kSpareCapacity) {
        piece.clear();
        spare_.push_back(std::move(piece));
    }
}

void OrderedOutput::finish(std::uint64_t job)
{
    std::unique_lock lock(mutex_);
    if (job > lastJob_)
        return;
    if (job != head_) {
        held_[job].finished = true;
        return;
    }
    // Pass the destination on: write what the next jobs left here, and stop
    // at the first one still running, which then writes straight through.
    std::uint64_t next = job + 1;
    for (;;) {
        throwIfStopped();
        if (next > lastJob_)
            break;
        const auto it = held_.find(next);
        if (it == held_.end())
            break;
        Held& held = it->second;
        if (!held.chunks.empty()) {
            std::vector<Chunk> chunks = std::move(held.chunks);
            held.chunks.clear();
            heldBytes_ -= held.bytes;
            held.bytes = 0;
            changed_.notify_all();
            lock.unlock();
            for (const Chunk& chunk : chunks)
                destination_.write(chunk.channel, chunk.bytes);
            lock.lock();
            for (Chunk& chunk : chunks)
                keepSpare(std::move(chunk.bytes));
            continue;  // it may have written more meanwhile
        }
        if (!held.finished)
            break;
        held_.erase(it);
        ++next;
    }
    head_ = next;
    changed_.notify_all();
}

void OrderedOutput::waitForTurnWithin(std::uint64_t job, std::uint64_t ahead)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || job > lastJob_ || job < head_ + ahead; });
    throwIfStopped();
}

void OrderedOutput::endAfter(std::uint64_t job)
{
    std::lock_guard lock(mutex_);
    if (job >= lastJob_)
        return;
    lastJob_ = job;
    for (auto it = held_.upper_bound(job); it != held_.end();) {
        heldBytes_ -= it->second.bytes;
        it = held_.erase(it);
    }
    changed_.notify_all();
}

void OrderedOutput::stop()
{
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
}

bool OrderedOutput::stopped() const
{
    std::lock_guard lock(mutex_);
    return stopping_;
}

}  // namespace quarrow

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
                if (!held.chunks.empty() && held.chunks.back().channel == channel)
                    held.chunks.back().bytes.append(bytes);
                else
                    held.chunks.push_back({channel, std::string(bytes)});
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

#include "decode/decode_ahead.h"

#include "decode/stream_format.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace quarrow {

DecodeAhead::DecodeAhead(ByteSource& upstream, unsigned helpers, const AheadRules& rules, StreamStartFinder findStart,
                         std::size_t segmentBytes, bool waitForHelpers)
    : upstream_(upstream), rules_(rules), findStart_(findStart), segmentBytes_(std::max<std::size_t>(segmentBytes, 1)),
      // Enough segments that every helper has one to work on while the scan
      // reads the one before.
      segmentsAhead_(2 + 2 * std::size_t{helpers}), waitForHelpers_(waitForHelpers)
{
    helpers_.reserve(helpers);
    try {
        for (unsigned i = 0; i < helpers; ++i)
            helpers_.emplace_back([this] { helperLoop(); });
        reader_ = std::thread([this] { readerLoop(); });
    } catch (...) {
        // A thread that could not start (little memory, a process limit):
        // the ones that did are stopped before the caller hears of it.
        stopThreads();
        throw;
    }
}

DecodeAhead::~DecodeAhead()
{
    stopThreads();
}

void DecodeAhead::stopThreads()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        // Nothing more is wanted anywhere.
        scanAt_.store(std::numeric_limits<std::uint64_t>::max(), std::memory_order_relaxed);
    }
    changed_.notify_all();
    if (reader_.joinable())
        reader_.join();
    for (std::thread& helper : helpers_)
        helper.join();
    helpers_.clear();
}

std::size_t DecodeAhead::read(char* buffer, std::size_t capacity)
{
    if (!current_ || servedInCurrent_ == current_->scanEnd) {
        std::unique_lock lock(mutex_);
        current_.reset();
        changed_.wait(lock, [&] { return !serving_.empty() || readerDone_; });
        if (serving_.empty()) {
            if (failure_)
                std::rethrow_exception(std::exchange(failure_, nullptr));
            return 0;
        }
        current_ = std::move(serving_.front());
        serving_.pop_front();
        servedInCurrent_ = 0;
        lock.unlock();
        changed_.notify_all();
    }
    const std::size_t n = std::min(capacity, current_->scanEnd - servedInCurrent_);
    std::memcpy(buffer, current_->bytes.get() + servedInCurrent_, n);
    servedInCurrent_ += n;
    return n;
}

// Keeps a few segments read ahead of the scan, so the helpers work ahead of
// it, and the read system calls' copying stays off the scan's thread.
void DecodeAhead::readerLoop()
{
    for (bool done = false; !done;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || serving_.size() < segmentsAhead_; });
            if (stop_)
                return;
        }
        std::shared_ptr<const Segment> segment;
        std::exception_ptr failure;
        try {
            segment = readSegment();
        } catch (...) {
            failure = std::current_exception();
        }
        done = failure || !segment || segment->scanEnd == segment->size;
        {
            const std::lock_guard lock(mutex_);
            if (segment && segment->scanEnd > 0) {
                serving_.push_back(segment);
                if (!helpers_.empty())
                    waiting_.push_back(segment);
            }
            failure_ = failure;
            readerDone_ = done;
        }
        changed_.notify_all();
    }
}

// Reads the next segment's own bytes and the reach after them (the reach
// before them is the last one's). A read error ends the segment; it is
// thrown once the bytes before it are read.
std::shared_ptr<const DecodeAhead::Segment> DecodeAhead::readSegment()
{
    const std::shared_ptr<Segment> segment(new Segment, [this](Segment* done) { recycle(done); });
    segment->offset = nextOffset_;
    const std::size_t capacity = segmentBytes_ + rules_.reach;
    {
        const std::lock_guard lock(spareMutex_);
        if (!spare_.empty()) {
            segment->bytes = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    if (!segment->bytes)
        segment->bytes = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    std::size_t size = carry_.size();
    if (size != 0)  // an empty carry's data() may be null, which memcpy must not get
        std::memcpy(segment->bytes.get(), carry_.data(), size);
    bool end = false;
    std::exception_ptr failure;
    while (size < capacity) {
        std::size_t got = 0;
        try {
            got = upstream_.read(reinterpret_cast<char*>(segment->bytes.get() + size), capacity - size);
        } catch (...) {
            failure = std::current_exception();
        }
        if (got == kNotReady) {  // only regular files are read ahead, so hardly ever
            upstream_.waitReadable(50);
            continue;
        }
        if (got == 0) {
            end = true;
            break;
        }
        size += got;
    }
    segment->size = size;
    segment->scanEnd = end ? size : segmentBytes_;
    carry_.assign(segment->bytes.get() + segment->scanEnd, segment->bytes.get() + size);
    nextOffset_ += segment->scanEnd;
    if (failure) {
        // The bytes before the error are served first, as the last segment.
        const std::lock_guard lock(mutex_);
        if (segment->scanEnd > 0)
            serving_.push_back(segment);
        if (!helpers_.empty() && segment->scanEnd > 0)
            waiting_.push_back(segment);
        changed_.notify_all();
        std::rethrow_exception(failure);
    }
    return segment;
}

void DecodeAhead::recycle(Segment* segment)
{
    {
        const std::lock_guard lock(spareMutex_);
        if (spare_.size() < segmentsAhead_ + 2)
            spare_.push_back(std::move(segment->bytes));
    }
    delete segment;
}

std::shared_ptr<const DecodedAhead> DecodeAhead::take(std::uint64_t dataStart, const StreamFormat& format)
{
    if (!waitForHelpers_) {
        if (scanAt_.load(std::memory_order_relaxed) < dataStart)
            scanAt_.store(dataStart, std::memory_order_relaxed);
        if (pending_.load(std::memory_order_acquire) == 0)
            return nullptr;
    }
    std::unique_lock lock(mutex_);
    if (waitForHelpers_)
        changed_.wait(lock, [&] { return doneUpTo_ > dataStart; });
    if (scanAt_.load(std::memory_order_relaxed) < dataStart)
        scanAt_.store(dataStart, std::memory_order_relaxed);
    changed_.wait(lock, [&] { return std::find(making_.begin(), making_.end(), dataStart) == making_.end(); });
    dropBefore(dataStart);
    const auto found = made_.find(dataStart);
    if (found == made_.end() || found->second.format != &format)
        return nullptr;
    std::shared_ptr<const DecodedAhead> decoded = std::move(found->second.decoded);
    held_ -= decoded->size;
    made_.erase(found);
    --pending_;
    ++takenCount_;
    lock.unlock();
    changed_.notify_all();
    return decoded;
}

// Under mutex_: decodings the scan has passed are never asked for.
void DecodeAhead::dropBefore(std::uint64_t offset)
{
    const auto end = made_.lower_bound(offset);
    for (auto it = made_.begin(); it != end; ++it) {
        held_ -= it->second.decoded->size;
        --pending_;
    }
    if (made_.begin() != end) {
        made_.erase(made_.begin(), end);
        changed_.notify_all();
    }
}

std::uint64_t DecodeAhead::decodingsMade() const
{
    const std::lock_guard lock(mutex_);
    return madeCount_;
}

std::uint64_t DecodeAhead::decodingsTaken() const
{
    const std::lock_guard lock(mutex_);
    return takenCount_;
}

void DecodeAhead::helperLoop()
{
    // A decoder per format, begun afresh for each stream.
    std::vector<std::unique_ptr<StreamDecoder>> decoders(streamFormats().size());
    for (;;) {
        std::shared_ptr<const Segment> segment;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || !waiting_.empty(); });
            if (stop_)
                return;
            segment = std::move(waiting_.front());
            waiting_.pop_front();
        }
        try {
            decodeSegment(*segment, decoders);
        } catch (const std::bad_alloc&) {
            // Helping is only ever a head start: the scan decodes what a
            // helper could not.
        }
        {
            const std::lock_guard lock(mutex_);
            finished_.emplace(segment->offset, segment->offset + segment->scanEnd);
            for (auto next = finished_.find(doneUpTo_); next != finished_.end(); next = finished_.find(doneUpTo_)) {
                doneUpTo_ = next->second;
                finished_.erase(next);
            }
        }
        changed_.notify_all();
    }
}

// Where the scan has got to, before which nothing decoded is wanted; once
// stopping, nothing is.
std::uint64_t DecodeAhead::scanAt() const
{
    return scanAt_.load(std::memory_order_relaxed);
}

void DecodeAhead::decodeSegment(const Segment& segment, std::vector<std::unique_ptr<StreamDecoder>>& decoders)
{
    const std::uint8_t* bytes = segment.bytes.get();
    const std::size_t end = segment.size;
    std::size_t p = 0;
    while (p < segment.scanEnd) {
        const std::uint64_t at = scanAt();
        if (at >= segment.offset + segment.scanEnd)
            return;
        if (at > segment.offset + p)
            p = static_cast<std::size_t>(at - segment.offset);
        const std::size_t q = findStart_(bytes, p, segment.scanEnd, end);
        if (q >= segment.scanEnd)
            return;
        const std::size_t next = decodeAt(segment, q, decoders);
        p = next > q ? next : q + 1;
    }
}

// Tries the formats at `at` in the decoding source's order, and decodes the
// first that has a decoding ahead; the position after its stream, or 0.
std::size_t DecodeAhead::decodeAt(const Segment& segment, std::size_t at,
                                  std::vector<std::unique_ptr<StreamDecoder>>& decoders)
{
    const std::uint8_t* b = segment.bytes.get() + at;
    const std::size_t available = segment.size - at;
    const unsigned pair = (static_cast<unsigned>(b[0]) << 8) | b[1];
    const auto formats = streamFormats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const StreamFormat& format = *formats[i];
        if (!format.opening.matches(pair))
            continue;
        const std::optional<std::size_t> dataFrom = format.header(b, available);
        if (!dataFrom || *dataFrom > rules_.longestHeader || *dataFrom >= available)
            continue;
        const std::uint64_t dataStart = segment.offset + at + *dataFrom;
        if (scanAt() > dataStart)
            return 0;
        // Marked as being made only once its trial passed: most would-be
        // starts fail theirs, and the scan need not wait on them.
        bool marked = false;
        const auto beforeWhole = [&] {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || held_ < kHeldBudget || scanAt() > dataStart; });
            if (stop_ || scanAt() > dataStart)
                return false;
            making_.push_back(dataStart);
            ++pending_;
            marked = true;
            return true;
        };
        std::shared_ptr<const DecodedAhead> decoded;
        try {
            if (!decoders[i])
                decoders[i] = format.makeDecoder();
            // Within the reach, as the decoding source's buffer holds it.
            const std::size_t inView = std::min(available, rules_.reach) - *dataFrom;
            decoded = decoders[i]->decodeAhead(b, *dataFrom, b + *dataFrom, inView, rules_.trialInput,
                                               rules_.trialOutput, beforeWhole);
        } catch (const std::bad_alloc&) {
            decoded = nullptr;
        }
        if (!marked)
            continue;
        {
            const std::lock_guard lock(mutex_);
            making_.erase(std::find(making_.begin(), making_.end(), dataStart));
            if (decoded && scanAt() <= dataStart) {
                held_ += decoded->size;
                ++madeCount_;
                made_.emplace(dataStart, Made{&format, decoded});
            } else {
                --pending_;
            }
        }
        changed_.notify_all();
        if (decoded)
            return at + *dataFrom + decoded->streamEnd;
    }
    return 0;
}

}  // namespace quarrow

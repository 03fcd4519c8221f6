#pragma once
// A column of 64-bit numbers that never decrease (file offsets, running byte
// totals) kept in four bytes each: the low 32 bits per value, plus the high
// bits once per value where they change, which happens at most once every
// 4 GiB. Exact for any value.

#include "stores/growing_array.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace quarrow {

class SplitOffsets {
public:
    explicit SplitOffsets(std::uint64_t maxBytes) : lows_(maxBytes) {}

    std::size_t size() const { return lows_.size(); }

    std::uint64_t operator[](std::size_t i) const
    {
        const std::uint64_t low = lows_[i];
        if (highs_.empty())
            return low;
        const auto after = std::upper_bound(highs_.begin(), highs_.end(), i,
                                            [](std::size_t index, const HighBits& h) { return index < h.firstIndex; });
        if (after == highs_.begin())
            return low;
        return std::uint64_t{std::prev(after)->value} << 32 | low;
    }

    bool hasRoom() const { return lows_.hasRoom(1); }
    std::uint64_t growthFor(Growth growth) const { return lows_.growthFor(1, growth); }
    bool grow(Growth growth) { return lows_.grow(1, growth); }

    // Whether appending `value` needs a new entry for its high bits.
    bool changesHighBits(std::uint64_t value) const
    {
        const std::uint32_t current = highs_.empty() ? 0 : highs_.back().value;
        return static_cast<std::uint32_t>(value >> 32) != current;
    }

    // Room for one more high-bits entry, so that push() cannot throw. Throws
    // std::bad_alloc; the column is unchanged then.
    void reserveHighBits() { highs_.reserve(highs_.size() + 1); }

    // After making room (and reserving high bits where they change).
    void push(std::uint64_t value)
    {
        if (changesHighBits(value))
            highs_.push_back({lows_.size(), static_cast<std::uint32_t>(value >> 32)});
        lows_.push(static_cast<std::uint32_t>(value));
    }

    void truncate(std::size_t n)
    {
        lows_.truncate(n);
        while (!highs_.empty() && highs_.back().firstIndex >= n)
            highs_.pop_back();
    }

    std::uint64_t bytesHeld() const { return lows_.bytesHeld() + highs_.capacity() * sizeof(HighBits); }
    // What one more high-bits entry may add to bytesHeld().
    std::uint64_t highGrowth() const
    {
        return highs_.size() < highs_.capacity() ? 0 : std::max<std::size_t>(highs_.capacity(), 1) * sizeof(HighBits);
    }

    void clear()
    {
        lows_.clear();
        std::vector<HighBits>().swap(highs_);
    }

private:
    struct HighBits {
        std::size_t firstIndex;
        std::uint32_t value;
    };
    GrowingArray<std::uint32_t> lows_;
    std::vector<HighBits> highs_;
};

}  // namespace quarrow

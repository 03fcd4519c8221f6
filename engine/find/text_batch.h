#pragma once
// Many texts in one buffer, each after a NUL byte: "\0text0\0text1\0...". The
// triggers scan the whole buffer in one pass; the NUL before each text stands
// for "no character here", so a trigger can ask for a word's start with a
// class such as [^A-Za-z0-9] and still match at a text's first character,
// and no trigger (none matches a NUL past its first character) runs from one
// text into the next.

#include "base/short_copy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace quarrow {

class TextBatch {
public:
    TextBatch() { clear(); }

    // Inline, and short texts without a call: a scan adds every string it
    // finds, most of them a few bytes long, and std::string's append, then a
    // call to memcpy, cost more than the copy.
    [[gnu::always_inline]] std::size_t add(std::string_view text)
    {
        const std::size_t end = size_ + text.size() + 1;
        if (end > buffer_.size()) [[unlikely]]
            buffer_.resize(std::max(end, 2 * buffer_.size()));
        char* at = buffer_.data() + size_;
        copyShort(at, text.data(), text.size());
        at[text.size()] = '\0';
        size_ = end;
        starts_.push_back(end);
        dropped_.push_back(0);
        return dropped_.size() - 1;
    }

    // A text that is to be left out: the finders do not look at it.
    void drop(std::size_t index) { dropped_[index] = 1; }

    std::size_t size() const { return dropped_.size(); }
    bool empty() const { return dropped_.empty(); }
    bool dropped(std::size_t index) const { return dropped_[index] != 0; }
    std::string_view text(std::size_t index) const
    {
        return std::string_view(buffer_.data() + starts_[index], starts_[index + 1] - starts_[index] - 1);
    }
    // The buffer the triggers scan, and where each text begins in it
    // (starts()[size()] is one past the buffer's end).
    std::string_view joined() const { return std::string_view(buffer_.data(), size_); }
    const std::vector<std::size_t>& starts() const { return starts_; }
    std::size_t bytes() const { return size_; }

    void clear()
    {
        if (buffer_.empty())
            buffer_.resize(1);
        buffer_[0] = '\0';
        size_ = 1;
        starts_.assign(1, 1);
        dropped_.clear();
    }

    // Leaves out the first `count` texts, keeping the others in order.
    void removeFront(std::size_t count)
    {
        if (count == 0)
            return;
        if (count >= size()) {
            clear();
            return;
        }
        const std::size_t cut = starts_[count] - 1;  // the NUL before text `count`
        std::memmove(buffer_.data(), buffer_.data() + cut, size_ - cut);
        size_ -= cut;
        starts_.erase(starts_.begin(), starts_.begin() + static_cast<std::ptrdiff_t>(count));
        for (std::size_t& start : starts_)
            start -= cut;
        dropped_.erase(dropped_.begin(), dropped_.begin() + static_cast<std::ptrdiff_t>(count));
    }

private:
    std::vector<char> buffer_;  // its first size_ bytes are the texts; the rest is room
    std::size_t size_ = 0;
    std::vector<std::size_t> starts_;
    std::vector<std::uint8_t> dropped_;
};

}  // namespace quarrow

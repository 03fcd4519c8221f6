#pragma once
// The state of one scan between bytes: the row being gathered, the rows
// ended so far and the stop rule. Every inner loop drives the same builder,
// so they cannot disagree on when a row ends.

#include "base/char_filter.h"
#include "rows/row_sink.h"
#include "rows/scan_limits.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace quarrow::detail {

class RowBuilder {
public:
    // Spare bytes kept past the row's end, so a vector store of one block of
    // input never needs a bounds check.
    static constexpr std::size_t kSlack = 64;

    // `partSize`: for a sink that takes rows in parts, the gathered bytes
    // are handed over once they reach this many and more room is needed.
    RowBuilder(const ScanLimits& limits, const CharFilter& filter, RowSink& sink, std::size_t partSize)
        : width_(limits.lineWidth),
          widthPlus20_(static_cast<std::int64_t>(limits.lineWidth) + 20),
          maxLines_(limits.maxLines),
          rowWidth_(width_),
          rowWidthPlus20_(widthPlus20_),
          partSize_(sink.takesRowParts() ? partSize : SIZE_MAX),
          filter_(filter),
          sink_(sink)
    {
        reserve(256);
    }

    const CharFilter& filter() const { return filter_; }

    // Where in the input the bytes of the next feed begin; positions given
    // to the calls below count from there.
    void setBase(std::uint64_t base) { base_ = base; }

    // One byte, read at `pos`, exactly as the row rules read. Returns true
    // once the line limit stops the scan.
    bool examine(std::uint8_t b, std::size_t pos)
    {
        if (filter_.accepts(b)) {
            markStart(pos);
            push(b);
        }
        // The lengths below count only the bytes still held: bytes already
        // handed over as parts have been taken off both limits.
        const auto length = static_cast<std::int64_t>(length_);
        // The forced end at width + 20 is deliberate: without it a row of
        // text without spaces would never end.
        if ((b == ' ' && length > rowWidth_) || length > rowWidthPlus20_)
            endRow(base_ + pos);
        return lineCount_ > maxLines_;
    }

    // Kept bytes that can still be added before any row-end test can fire;
    // zero or less near a row end.
    std::int64_t room() const { return rowWidth_ - static_cast<std::int64_t>(length_); }

    // Kept bytes that can still be added before the length rule fires: the
    // next kept byte after these ends the row. Below zero when any byte ends it.
    std::int64_t roomBeforeCut() const { return rowWidthPlus20_ - static_cast<std::int64_t>(length_); }

    // A bulk loop kept bytes from `pos` on: the row begins there unless it
    // had begun already. Checks one word, so the loops can afford it per block.
    void markStart(std::size_t pos)
    {
        if (rowStart_ == kNoStart)
            rowStart_ = base_ + pos;
    }

    // Ends the row where a bulk loop found the rules end it: on the byte at
    // `pos`, after the byte examine() would have ended it on. Returns true
    // once the line limit stops the scan.
    bool endRowHere(std::size_t pos)
    {
        endRow(base_ + pos);
        return limitPassed();
    }

    // True when the next examined byte stops the scan whatever it is.
    bool limitPassed() const { return lineCount_ > maxLines_; }

    // A byte that is neither kept nor a space changes nothing when this holds.
    bool droppedByteIsInert() const
    {
        return !limitPassed() && static_cast<std::int64_t>(length_) <= rowWidthPlus20_;
    }

    // Room for `n` more bytes (plus slack) at the row's end, to be written and
    // then committed with grow(). `n` is at most one vector block.
    std::uint8_t* tail(std::size_t n)
    {
        if (length_ + n + kSlack > capacity_)
            makeRoom(n);
        return row_.get() + length_;
    }
    void grow(std::size_t n) { length_ += n; }

    // The last row: whatever was gathered, even nothing. An empty one sits
    // just past the `examined` bytes.
    void finish(std::uint64_t examined)
    {
        sink_.appendRow(current(), rowStart_ == kNoStart ? examined : rowStart_);
        ++rowsAppended_;
    }

    std::int64_t rowsAppended() const { return rowsAppended_; }

    // Where the row being gathered begins, or `examined` while it holds no
    // kept byte: no later row begins before it.
    std::uint64_t pendingFrom(std::uint64_t examined) const
    {
        return rowStart_ == kNoStart ? examined : rowStart_;
    }

private:
    std::string_view current() const
    {
        return {reinterpret_cast<const char*>(row_.get()), length_};
    }

    void push(std::uint8_t b) { *tail(1) = b; ++length_; }

    // `endedAt`: where the byte that ends the row was read, which is where
    // a row without characters sits.
    void endRow(std::uint64_t endedAt)
    {
        sink_.appendRow(current(), rowStart_ == kNoStart ? endedAt : rowStart_);
        rowStart_ = kNoStart;
        ++rowsAppended_;
        ++lineCount_;
        length_ = 0;
        rowWidth_ = width_;
        rowWidthPlus20_ = widthPlus20_;
    }

    // Rare (the buffer only ever doubles, or hands a part over), so kept out
    // of the inner loops.
    [[gnu::noinline]] void makeRoom(std::size_t n)
    {
        if (length_ >= partSize_ && length_ != 0) {
            sink_.appendRowPart(current(), rowStart_);
            rowWidth_ -= static_cast<std::int64_t>(length_);
            rowWidthPlus20_ -= static_cast<std::int64_t>(length_);
            length_ = 0;
            if (n + kSlack <= capacity_)
                return;
        }
        reserve(length_ + n + kSlack);
    }

    void reserve(std::size_t wanted)
    {
        std::size_t capacity = capacity_ == 0 ? 256 : capacity_;
        while (capacity < wanted)
            capacity *= 2;
        sink_.approveRowBuffer(capacity);
        auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        if (length_ != 0)
            std::memcpy(grown.get(), row_.get(), length_);
        row_ = std::move(grown);
        capacity_ = capacity;
    }

    const std::int64_t width_;
    const std::int64_t widthPlus20_;
    const std::int64_t maxLines_;
    // The limits for the bytes still held of the current row.
    std::int64_t rowWidth_;
    std::int64_t rowWidthPlus20_;
    const std::size_t partSize_;
    const CharFilter& filter_;
    RowSink& sink_;

    static constexpr std::uint64_t kNoStart = UINT64_MAX;
    std::uint64_t base_ = 0;
    // Where the current row's first kept byte was read; kNoStart until one is.
    std::uint64_t rowStart_ = kNoStart;

    std::unique_ptr<std::uint8_t[]> row_;
    std::size_t length_ = 0;
    std::size_t capacity_ = 0;
    std::int64_t lineCount_ = 0;
    std::int64_t rowsAppended_ = 0;
};

// Examines bytes [0, n) of a block, which begins at the builder's base, and
// returns how many were examined: n, or fewer when the line limit stopped
// the scan.
using FeedFunction = std::size_t (*)(RowBuilder&, const std::uint8_t*, std::size_t);

std::size_t feedReference(RowBuilder& builder, const std::uint8_t* bytes, std::size_t n);
std::size_t feedPortable(RowBuilder& builder, const std::uint8_t* bytes, std::size_t n);
#if defined(__x86_64__) || defined(__i386__)
std::size_t feedAvx2(RowBuilder& builder, const std::uint8_t* bytes, std::size_t n);
std::size_t feedAvx512(RowBuilder& builder, const std::uint8_t* bytes, std::size_t n);
#endif

FeedFunction feedFunctionFor(ScanPath path);

}  // namespace quarrow::detail

#pragma once
// The window's rows, kept compactly: all row bytes in one buffer plus the
// end offset of each row, and where in the file each row begins. Appending
// is O(1) and never copies earlier rows; reading any row is O(1).

#include "stores/growing_array.h"
#include "rows/row_sink.h"
#include "stores/split_offsets.h"

#include <cstdint>
#include <string_view>

namespace quarrow {

class RowStore {
public:
    // A Qt item model indexes rows with int, so the store never holds more.
    static constexpr std::int64_t kDefaultRowLimit = INT32_MAX;

    RowStore();

    std::int64_t rowCount() const { return static_cast<std::int64_t>(ends_.size()); }
    bool hasRow(std::int64_t index) const { return index >= 0 && index < rowCount(); }

    // The row at `index`; the caller checks hasRow first.
    std::string_view row(std::int64_t index) const
    {
        const std::uint64_t begin = rowBegin(index);
        return {bytes_.data() + begin, static_cast<std::size_t>(rowBegin(index + 1) - begin)};
    }

    // Where row `index` begins in the scanned file; the caller checks hasRow first.
    std::uint64_t offset(std::int64_t index) const { return offsets_[static_cast<std::size_t>(index)]; }

    // The row that byte `offset` of the file falls in: of the rows that
    // begin at the greatest offset not past it, the first (rows decoded from
    // one compressed stream all begin where the stream does). 0 when `offset`
    // comes before the first row's, -1 when the store is empty. Relies on
    // offsets never decreasing, which holds for the rows of one scan.
    std::int64_t rowForOffset(std::uint64_t offset) const;

    // All rows back to back, with nothing between them, and the offset in it
    // where row `index` begins (0 <= index <= rowCount(); rowBegin(rowCount())
    // is the total size). Lets a search sweep many rows in one pass.
    std::string_view bytes() const { return {bytes_.data(), bytes_.size()}; }
    std::uint64_t rowBegin(std::int64_t index) const
    {
        return index == 0 ? 0 : ends_[static_cast<std::size_t>(index - 1)];
    }

    void clear();

    // Throws Error("Unable to insert a line") when the row limit or the
    // memory budget is reached, or memory runs out. The store is unchanged then.
    void append(std::string_view row, std::uint64_t offset)
    {
        const std::uint64_t end = bytes_.size() + row.size();
        if (rowCount() >= rowLimit_ || !bytes_.hasRoom(row.size()) || !ends_.hasRoom() || !offsets_.hasRoom() ||
            ends_.changesHighBits(end) || offsets_.changesHighBits(offset))
            makeRoom(row.size(), end, offset);
        bytes_.append(row.data(), row.size());
        ends_.push(end);
        offsets_.push(offset);
    }

    // Throws Error("Unable to insert a line") when `bytes` more, for a row
    // still being gathered, would take the store past its memory budget.
    void approveGathering(std::uint64_t bytes) const;

    // Bytes of memory the store has allocated.
    std::uint64_t bytesHeld() const;

    void setRowLimit(std::int64_t limit) { rowLimit_ = limit; }
    void setByteBudget(std::uint64_t budget) { byteBudget_ = budget; }

private:
    // The slow side of append(): checks the limits and grows the columns, or
    // throws with the store unchanged.
    [[gnu::noinline]] void makeRoom(std::size_t rowBytes, std::uint64_t end, std::uint64_t offset);

    GrowingArray<char> bytes_;
    SplitOffsets ends_;
    SplitOffsets offsets_;
    std::int64_t rowLimit_ = kDefaultRowLimit;
    std::uint64_t byteBudget_;
};

// Feeds a scan into a RowStore.
class RowStoreSink : public RowSink {
public:
    explicit RowStoreSink(RowStore& store) : store_(store) {}
    void appendRow(std::string_view row, std::uint64_t offset) override { store_.append(row, offset); }
    void approveRowBuffer(std::uint64_t bytes) override { store_.approveGathering(bytes); }

private:
    RowStore& store_;
};

}  // namespace quarrow

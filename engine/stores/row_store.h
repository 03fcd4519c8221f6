#pragma once
// The window's rows, kept compactly: all row bytes in one buffer plus the
// end offset of each row, and where in the file each row begins. Appending
// is O(1) and never copies earlier rows; reading any row is O(1).
// A row read from inside a compressed stream also keeps where it begins in
// the stream's output; that column starts with the first such row, so a
// scan that met no stream pays nothing for it.

#include "base/origin.h"
#include "stores/growing_array.h"
#include "rows/row_sink.h"
#include "stores/split_offsets.h"

#include <cstdint>
#include <optional>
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
    // For a row from inside a stream, where the stream begins.
    std::uint64_t offset(std::int64_t index) const { return offsets_[static_cast<std::size_t>(index)]; }

    // For a row whose first character comes from inside a compressed stream:
    // how far into the stream's output it begins (see Origin::decodedOffset).
    // Empty for a row of the file's own bytes. The caller checks hasRow first.
    std::optional<std::uint64_t> streamOffset(std::int64_t index) const
    {
        const std::uint64_t place = streamPlace(index);
        return place == 0 ? std::nullopt : std::optional<std::uint64_t>(place - 1);
    }

    // The row that byte `offset` of the file falls in: of the rows that
    // begin at the greatest offset not past it, the first (rows decoded from
    // one compressed stream all begin where the stream does). 0 when `offset`
    // comes before the first row's, -1 when the store is empty. Relies on
    // offsets never decreasing, which holds for the rows of one scan.
    std::int64_t rowForOffset(std::uint64_t offset) const;

    // The row that holds the byte at `streamOffset` in the output of the
    // stream beginning at file offset `offset` (or, without streamOffset, the
    // file's own byte at `offset`): the last row that begins at or before
    // it, or of several beginning at the same place the first. 0 when the
    // byte comes before the first row, -1 when the store is empty.
    std::int64_t rowForPlace(std::uint64_t offset, std::optional<std::uint64_t> streamOffset) const;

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

    // append() for a row whose first character is at `origin`.
    void appendPlaced(std::string_view row, const Origin& origin);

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

    // Room in streamPlaces_ for one more, `place`, within the budget, or throws.
    void makeRoomForPlace(std::uint64_t place);

    // 0 for a row of the file's own bytes, else its stream offset plus one.
    std::uint64_t streamPlace(std::int64_t index) const
    {
        if (index < firstPlacedRow_)
            return 0;
        const auto at = static_cast<std::size_t>(index - firstPlacedRow_);
        return at < streamPlaces_.size() ? streamPlaces_[at] : 0;
    }

    GrowingArray<char> bytes_;
    SplitOffsets ends_;
    SplitOffsets offsets_;
    // streamPlace() of the rows from firstPlacedRow_ on; the rows before it
    // are all of the file's own bytes.
    SplitOffsets streamPlaces_;
    std::int64_t firstPlacedRow_ = 0;
    std::int64_t rowLimit_ = kDefaultRowLimit;
    std::uint64_t byteBudget_;
};

// Feeds a scan into a RowStore.
class RowStoreSink : public RowSink {
public:
    explicit RowStoreSink(RowStore& store) : store_(store) {}
    void appendRow(std::string_view row, std::uint64_t offset) override { store_.append(row, offset); }
    void appendPlacedRow(std::string_view row, const Origin& origin) override { store_.appendPlaced(row, origin); }
    void approveRowBuffer(std::uint64_t bytes) override { store_.approveGathering(bytes); }

private:
    RowStore& store_;
};

}  // namespace quarrow

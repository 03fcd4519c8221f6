/*
 * Stores rows packed end to end in one char buffer, with ends_ giving each row's end. A row's file
 * offset is split in two: its low 32 bits are kept per row, and an entry in offsetHighs_ is added
 * only when the high 32 bits change, naming the first row they apply to. append checks the row
 * limit and the byte budget before anything grows, and rolls back to the prior sizes if allocation
 * still fails. approveGathering holds a row that is still being gathered to the same budget.
 */
#include "row_store.h"

#include "messages.h"
#include "system_memory.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace quarrow {
namespace {

// Growth the next append of `extra` elements would allocate, in bytes,
// following the vector's doubling.
template <typename T>
std::uint64_t growthFor(const std::vector<T>& v, std::size_t extra)
{
    // Zero when the spare capacity suffices. Otherwise it returns the whole new capacity, so with
    // capacity 8, size 8 and extra 1 it gives 16 elements times sizeof(T).
    if (v.size() + extra <= v.capacity())
        return 0;
    const std::size_t doubled = std::max(v.capacity() * 2, v.size() + extra);
    return static_cast<std::uint64_t>(doubled) * sizeof(T);
}

}  // namespace

RowStore::RowStore() : byteBudget_(defaultRowStoreBudget()) {}

std::string_view RowStore::row(std::int64_t index) const
{
    const auto i = static_cast<std::size_t>(index);
    // Each row starts where the previous one ended. With ends_ {3, 7}, row 1 is bytes 3 to 7.
    const std::uint64_t begin = i == 0 ? 0 : ends_[i - 1];
    return {bytes_.data() + begin, static_cast<std::size_t>(ends_[i] - begin)};
}

std::uint64_t RowStore::offset(std::int64_t index) const
{
    const std::uint64_t low = offsetLows_[static_cast<std::size_t>(index)];
    // Finds the first high-bits entry starting after `index`. The entry before it holds the high
    // half. With an entry {firstRow 5, value 1}, row 7 gets (1 << 32) | low, while row 3 finds no
    // entry and keeps the low half alone.
    const auto after = std::upper_bound(offsetHighs_.begin(), offsetHighs_.end(), index,
                                        [](std::int64_t i, const HighBits& h) { return i < h.firstRow; });
    if (after == offsetHighs_.begin())
        return low;
    return std::uint64_t{std::prev(after)->value} << 32 | low;
}

std::int64_t RowStore::lastRowAtOrBefore(std::uint64_t offset) const
{
    if (rowCount() == 0)
        return -1;
    // The binary search relies on row offsets not decreasing with the row index.
    std::int64_t lo = 0;  // rows below lo begin at or before `offset`
    std::int64_t hi = rowCount();
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (this->offset(mid) <= offset)
            lo = mid + 1;
        else
            hi = mid;
    }
    // An offset before the first row's offset still gives row 0. Only an empty store gives -1.
    return lo == 0 ? 0 : lo - 1;
}

void RowStore::clear()
{
    // Release the memory too: the next scan may be much smaller.
    std::vector<char>().swap(bytes_);
    std::vector<std::uint64_t>().swap(ends_);
    std::vector<std::uint32_t>().swap(offsetLows_);
    std::vector<HighBits>().swap(offsetHighs_);
}

void RowStore::append(std::string_view row, std::uint64_t offset)
{
    const auto fail = [] { throw Error(std::string(messages::kUnableToInsertLine)); };
    if (rowCount() >= rowLimit_)
        fail();
    const auto high = static_cast<std::uint32_t>(offset >> 32);
    const std::uint32_t currentHigh = offsetHighs_.empty() ? 0 : offsetHighs_.back().value;
    // Before any entry exists the high half counts as 0, so offsets below 4 GiB never add an
    // entry.
    const std::size_t newHighs = high != currentHigh ? 1 : 0;
    // Checked before growing, so the machine is never driven into swap.
    if (bytesHeld() + growthFor(bytes_, row.size()) + growthFor(ends_, 1) + growthFor(offsetLows_, 1) +
            growthFor(offsetHighs_, newHighs) >
        byteBudget_)
        fail();
    const std::size_t rows = ends_.size();
    const std::size_t highs = offsetHighs_.size();
    // Restores the sizes taken just before, cutting bytes_ back to the previous row's end.
    const auto undo = [&] {
        bytes_.resize(rows == 0 ? 0 : ends_[rows - 1]);
        ends_.resize(rows);
        offsetLows_.resize(rows);
        offsetHighs_.resize(highs);
    };
    try {
        bytes_.insert(bytes_.end(), row.begin(), row.end());
        ends_.push_back(bytes_.size());
        offsetLows_.push_back(static_cast<std::uint32_t>(offset));
        if (newHighs != 0)
            offsetHighs_.push_back({static_cast<std::int64_t>(rows), high});
    } catch (const std::bad_alloc&) {
        undo();
        fail();
    } catch (const std::length_error&) {
        undo();
        fail();
    }
}

void RowStore::approveGathering(std::uint64_t bytes) const
{
    // The row being gathered lands in the store once it ends, so it is held
    // to the same budget while it grows.
    if (bytes > byteBudget_ || bytesHeld() > byteBudget_ - bytes)
        throw Error(std::string(messages::kUnableToInsertLine));
}

std::uint64_t RowStore::bytesHeld() const
{
    // Counts capacities rather than sizes, since that is the memory actually allocated.
    return static_cast<std::uint64_t>(bytes_.capacity()) +
           static_cast<std::uint64_t>(ends_.capacity()) * sizeof(std::uint64_t) +
           static_cast<std::uint64_t>(offsetLows_.capacity()) * sizeof(std::uint32_t) +
           static_cast<std::uint64_t>(offsetHighs_.capacity()) * sizeof(HighBits);
}

}  // namespace quarrow

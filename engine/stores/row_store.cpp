#include "stores/row_store.h"

#include "base/messages.h"
#include "stores/system_memory.h"

#include <new>

namespace quarrow {
namespace {

// Four bytes a row, for as many rows as the store may ever hold.
constexpr std::uint64_t kColumnSpace = std::uint64_t{4} * (std::uint64_t{RowStore::kDefaultRowLimit} + 1);
// Row bytes: far beyond any budget; only address space until used.
constexpr std::uint64_t kByteSpace = std::uint64_t{1} << 40;

[[noreturn]] void refuseRow()
{
    throw Error(std::string(messages::kUnableToInsertLine));
}

}  // namespace

RowStore::RowStore() : bytes_(kByteSpace), ends_(kColumnSpace), offsets_(kColumnSpace), byteBudget_(defaultRowStoreBudget()) {}

std::int64_t RowStore::rowForOffset(std::uint64_t offset) const
{
    // The first row whose offset passes `key`, or rowCount().
    const auto firstRowPast = [this](std::uint64_t key, bool orEqual) {
        std::int64_t lo = 0;
        std::int64_t hi = rowCount();
        while (lo < hi) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            const std::uint64_t at = this->offset(mid);
            if (at < key || (!orEqual && at == key))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    if (rowCount() == 0)
        return -1;
    const std::int64_t after = firstRowPast(offset, false);
    if (after == 0)
        return 0;
    return firstRowPast(this->offset(after - 1), true);
}

void RowStore::clear()
{
    // Release the memory too: the next scan may be much smaller.
    bytes_.clear();
    ends_.clear();
    offsets_.clear();
}

void RowStore::makeRoom(std::size_t rowBytes, std::uint64_t end, std::uint64_t offset)
{
    if (rowCount() >= rowLimit_)
        refuseRow();
    const std::uint64_t highGrowth = (ends_.changesHighBits(end) ? ends_.highGrowth() : 0) +
                                     (offsets_.changesHighBits(offset) ? offsets_.highGrowth() : 0);
    // Checked before growing, so the machine is never driven into swap. Room
    // for many rows at once when the budget allows, else just for this one.
    for (const Growth growth : {Growth::Ample, Growth::Exact}) {
        const std::uint64_t extra =
            bytes_.growthFor(rowBytes, growth) + ends_.growthFor(growth) + offsets_.growthFor(growth) + highGrowth;
        if (bytesHeld() + extra > byteBudget_)
            continue;
        if (bytes_.grow(rowBytes, growth) && ends_.grow(growth) && offsets_.grow(growth))
            break;
    }
    if (!bytes_.hasRoom(rowBytes) || !ends_.hasRoom() || !offsets_.hasRoom())
        refuseRow();
    try {
        if (ends_.changesHighBits(end))
            ends_.reserveHighBits();
        if (offsets_.changesHighBits(offset))
            offsets_.reserveHighBits();
    } catch (const std::bad_alloc&) {
        refuseRow();
    }
}

void RowStore::approveGathering(std::uint64_t bytes) const
{
    // The row being gathered lands in the store once it ends, so it is held
    // to the same budget while it grows.
    if (bytes > byteBudget_ || bytesHeld() > byteBudget_ - bytes)
        refuseRow();
}

std::uint64_t RowStore::bytesHeld() const
{
    return bytes_.bytesHeld() + ends_.bytesHeld() + offsets_.bytesHeld();
}

}  // namespace quarrow

#include "stores/row_store.h"

#include "base/messages.h"
#include "stores/system_memory.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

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

RowStore::RowStore()
    : bytes_(kByteSpace), ends_(kColumnSpace), offsets_(kColumnSpace), streamPlaces_(kColumnSpace),
      byteBudget_(defaultRowStoreBudget())
{
}

namespace {

// The row of the greatest key not past `key`, and of the rows with that
// key the first; 0 when `key` comes before the first row's, -1 without rows.
// Relies on keys never decreasing, which holds for the rows of one scan.
template <typename KeyOf, typename Key>
std::int64_t firstRowAtOrBefore(std::int64_t count, const KeyOf& keyOf, const Key& key)
{
    // The first row whose key passes `key` (or reaches it, orEqual), or count.
    const auto firstRowPast = [&](const Key& bound, bool orEqual) {
        std::int64_t lo = 0;
        std::int64_t hi = count;
        while (lo < hi) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            const Key at = keyOf(mid);
            if (at < bound || (!orEqual && at == bound))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    if (count == 0)
        return -1;
    const std::int64_t after = firstRowPast(key, false);
    if (after == 0)
        return 0;
    return firstRowPast(keyOf(after - 1), true);
}

}  // namespace

std::int64_t RowStore::rowForOffset(std::uint64_t offset) const
{
    return firstRowAtOrBefore(rowCount(), [this](std::int64_t i) { return this->offset(i); }, offset);
}

std::int64_t RowStore::rowForPlace(std::uint64_t offset, std::optional<std::uint64_t> streamOffset) const
{
    // Rows come in the order of these keys: a stream's rows all share its
    // file offset and go on in its output, and the file's own bytes before
    // and after it have smaller and greater offsets.
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max() - 1;
    const std::uint64_t place = streamOffset ? std::min(*streamOffset, kLast) + 1 : 0;
    return firstRowAtOrBefore(
        rowCount(), [this](std::int64_t i) { return Key{this->offset(i), streamPlace(i)}; }, Key{offset, place});
}

void RowStore::appendPlaced(std::string_view row, const Origin& origin)
{
    const std::uint64_t place = origin.inStream() ? origin.decodedOffset + 1 : 0;
    if (streamPlaces_.size() == 0) {
        if (place == 0) {
            append(row, origin.fileOffset);
            return;
        }
        firstPlacedRow_ = rowCount();
    }
    // Rows appended without a place since the column began are the file's own.
    while (static_cast<std::int64_t>(streamPlaces_.size()) < rowCount() - firstPlacedRow_) {
        makeRoomForPlace(0);
        streamPlaces_.push(0);
    }
    makeRoomForPlace(place);
    append(row, origin.fileOffset);
    streamPlaces_.push(place);
}

void RowStore::makeRoomForPlace(std::uint64_t place)
{
    if (!streamPlaces_.hasRoom()) {
        for (const Growth growth : {Growth::Ample, Growth::Exact}) {
            if (bytesHeld() + streamPlaces_.growthFor(growth) <= byteBudget_ && streamPlaces_.grow(growth))
                break;
        }
        if (!streamPlaces_.hasRoom())
            refuseRow();
    }
    if (!streamPlaces_.changesHighBits(place))
        return;
    if (bytesHeld() + streamPlaces_.highGrowth() > byteBudget_)
        refuseRow();
    try {
        streamPlaces_.reserveHighBits();
    } catch (const std::bad_alloc&) {
        refuseRow();
    }
}

void RowStore::clear()
{
    // Release the memory too: the next scan may be much smaller.
    bytes_.clear();
    ends_.clear();
    offsets_.clear();
    streamPlaces_.clear();
    firstPlacedRow_ = 0;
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
    return bytes_.bytesHeld() + ends_.bytesHeld() + offsets_.bytesHeld() + streamPlaces_.bytesHeld();
}

}  // namespace quarrow

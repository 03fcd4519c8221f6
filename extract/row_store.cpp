#include "row_store.h"

#include "messages.h"
#include "system_memory.h"

#include <algorithm>
#include <new>

namespace quarrow {
namespace {

// Growth the next append of `extra` elements would allocate, in bytes,
// following the vector's doubling.
template <typename T>
std::uint64_t growthFor(const std::vector<T>& v, std::size_t extra)
{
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
    const std::uint64_t begin = i == 0 ? 0 : ends_[i - 1];
    return {bytes_.data() + begin, static_cast<std::size_t>(ends_[i] - begin)};
}

void RowStore::clear()
{
    // Release the memory too: the next scan may be much smaller.
    std::vector<char>().swap(bytes_);
    std::vector<std::uint64_t>().swap(ends_);
}

void RowStore::append(std::string_view row)
{
    const auto fail = [] { throw Error(std::string(messages::kUnableToInsertLine)); };
    if (rowCount() >= rowLimit_)
        fail();
    // Checked before growing, so the machine is never driven into swap.
    if (bytesHeld() + growthFor(bytes_, row.size()) + growthFor(ends_, 1) > byteBudget_)
        fail();
    try {
        bytes_.insert(bytes_.end(), row.begin(), row.end());
        ends_.push_back(bytes_.size());
    } catch (const std::bad_alloc&) {
        bytes_.resize(ends_.empty() ? 0 : ends_.back());
        fail();
    } catch (const std::length_error&) {
        bytes_.resize(ends_.empty() ? 0 : ends_.back());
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
    return static_cast<std::uint64_t>(bytes_.capacity()) +
           static_cast<std::uint64_t>(ends_.capacity()) * sizeof(std::uint64_t);
}

}  // namespace quarrow

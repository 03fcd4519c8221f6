/*
 * Keeps a map per kind from each distinct value to its count, and charges every newly stored value
 * against one byte budget shared by all kinds.
 */
#include "find/find_histogram.h"

#include <algorithm>

namespace quarrow {
namespace {

// A map entry's own memory besides the value's characters, roughly.
constexpr std::size_t kEntryOverhead = 64;

}  // namespace

void FindHistogram::add(FindKind kind, std::string_view value)
{
    auto& values = values_[index(kind)];
    ++finds_[index(kind)];
    std::string key(value);
    if (const auto known = values.find(key); known != values.end()) {
        ++known->second;
        return;
    }
    // A repeat of a kept value is never charged. A new 20-byte value costs 84 bytes. Once refused,
    // a value is refused again at each later find, and each refusal adds to notKept.
    const std::size_t cost = value.size() + kEntryOverhead;
    if (used_ + cost > budget_) {
        ++notKept_[index(kind)];
        return;
    }
    used_ += cost;
    values.emplace(std::move(key), 1);
}

std::vector<FindHistogram::Count> FindHistogram::counts(FindKind kind) const
{
    std::vector<Count> counts;
    for (const auto& [value, count] : values_[index(kind)])
        counts.push_back({value, count});
    std::sort(counts.begin(), counts.end(), [](const Count& a, const Count& b) {
        return a.count != b.count ? a.count > b.count : a.value < b.value;
    });
    return counts;
}

}  // namespace quarrow

/*
 * Passes every find on to the value histogram, then, for finds that lie in a file of the image,
 * counts how many finds of each kind-and-value each file path holds. Memory is charged at a rough
 * fixed cost per new value and per new path, and new entries are dropped once the budget would be
 * passed. files() reads one value's counts back, sorted.
 */
#include "cli/histogram_files.h"

#include <algorithm>

namespace quarrow::cli {
namespace {

// A map entry's own memory besides its characters, roughly.
constexpr std::size_t kEntryOverhead = 64;

}  // namespace

void HistogramFiles::found(const PlacedFind& find)
{
    counts_.found(find);
    // A find in inflated bytes is in the file that holds its stream.
    const std::string_view path = places_.placeOf(find.offset).path;
    if (path.empty())
        return;
    auto& values = values_[static_cast<std::size_t>(find.kind)];
    auto value = values.find(std::string(find.value));
    if (value == values.end()) {
        // A new value is charged for its characters plus two entries, its own slot and its first
        // path; a 10-byte value costs 10 + 128 = 138.
        const std::size_t cost = find.value.size() + 2 * kEntryOverhead;
        if (used_ + cost > budget_)
            return;
        used_ += cost;
        value = values.emplace(std::string(find.value), FileCounts{}).first;
    }
    if (const auto known = value->second.find(path); known != value->second.end()) {
        ++known->second;
        return;
    }
    // Pairs already kept go on counting past the budget; only new ones are refused.
    if (used_ + kEntryOverhead > budget_)
        return;
    used_ += kEntryOverhead;
    value->second.emplace(path, 1);
}

std::vector<HistogramFiles::File> HistogramFiles::files(FindKind kind, std::string_view value) const
{
    std::vector<File> files;
    const auto& values = values_[static_cast<std::size_t>(kind)];
    const auto known = values.find(std::string(value));
    if (known == values.end())
        return files;
    for (const auto& [path, finds] : known->second)
        files.push_back({path, finds});
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
        return a.finds != b.finds ? a.finds > b.finds : a.path < b.path;
    });
    return files;
}

}  // namespace quarrow::cli

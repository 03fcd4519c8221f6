#pragma once
// Counts of the distinct values of each kind, as disk-image feature
// histograms list them: most frequent first. It is a FindSink, so a scan can
// fill it directly. Its memory grows with the distinct values, up to a
// budget; values first seen past the budget are counted per kind as "not
// kept" instead.

#include "find/find_kind.h"
#include "find/find_sink.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarrow {

class FindHistogram : public FindSink {
public:
    static constexpr std::size_t kDefaultBudget = std::size_t{256} << 20;

    explicit FindHistogram(std::size_t byteBudget = kDefaultBudget) : budget_(byteBudget) {}

    void add(FindKind kind, std::string_view value);
    void found(const PlacedFind& find) override { add(find.kind, find.value); }

    struct Count {
        std::string_view value;
        std::uint64_t count;
    };
    // The distinct values kept, most frequent first, equal counts in byte order.
    std::vector<Count> counts(FindKind kind) const;

    std::uint64_t finds(FindKind kind) const { return finds_[index(kind)]; }
    std::uint64_t notKept(FindKind kind) const { return notKept_[index(kind)]; }

private:
    static std::size_t index(FindKind kind) { return static_cast<std::size_t>(kind); }

    std::size_t budget_;
    std::size_t used_ = 0;
    std::array<std::unordered_map<std::string, std::uint64_t>, kFindKindCount> values_;
    std::array<std::uint64_t, kFindKindCount> finds_{};
    std::array<std::uint64_t, kFindKindCount> notKept_{};
};

}  // namespace quarrow

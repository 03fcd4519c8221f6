#pragma once
// What the strings table shows: store indices in table order, under one
// sort and one filter. A view never changes once made, and its index vectors
// are shared, so a job can go on reading the view it started from while the
// window shows a newer one. Each vector costs four bytes a string, and the
// first view of a run (store order, no filter) costs none.

#include "core/background_run.h"
#include "core/string_matcher.h"
#include "core/strings_sort.h"
#include "stores/string_store.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quarrow::core {

class StringsView {
public:
    StringsView() = default;  // shows no string

    // Every string of a store of `count` strings, in store order.
    static StringsView all(std::size_t count);

    std::size_t size() const { return shown_ ? shown_->size() : order_ ? order_->size() : count_; }
    // The store index of table row `row` (below size()).
    std::uint32_t storeIndex(std::size_t row) const
    {
        if (shown_)
            return (*shown_)[row];
        return order_ ? (*order_)[row] : static_cast<std::uint32_t>(row);
    }

    const StringsSort& sort() const { return sort_; }
    const StringsFilter& filter() const { return filter_; }

private:
    friend class StringsViewJob;

    std::size_t count_ = 0;  // strings of the store in order_
    StringsSort sort_;
    StringsFilter filter_;
    StringOrder order_;                                        // null: store order
    std::shared_ptr<const std::vector<std::uint32_t>> shown_;  // null: every string of order_
};

// The work from one view to the next: a sort when the sort changes, then
// the filter over the sorted order. It reads the store, which must not
// change meanwhile, and nothing else of the window.
class StringsViewJob {
public:
    StringsViewJob(const StringStore& store, StringsView from, StringsSort sort, StringsFilter filter);

    bool sorts() const { return !(sort_ == from_.sort_); }
    bool filters() const { return !filter_.text.empty() || !filter_.file.empty() || filter_.state != FsState::Unknown; }

    // The new view when it needs no work: the filter is gone and the sort
    // is the same, or the filter is a pattern RE2 refuses (no string is
    // shown then, and the order stays as it was until the pattern is mended).
    std::optional<StringsView> atOnce() const;

    // The new view, or nothing when cancelled.
    std::optional<StringsView> run(RunControl& control) const;

private:
    const StringStore& store_;
    StringsView from_;
    StringsSort sort_;
    StringsFilter filter_;
};

}  // namespace quarrow::core

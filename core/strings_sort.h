#pragma once
// Orders the strings of a store by one column of the table, off the window's
// thread: in parts, on every core, and stopping soon after a cancel. Equal
// keys keep the store's order (offset order) both ways, so a sort gives one
// answer whatever the table showed before.
//
// Numbers with few values (encodings, lengths) are counted into place;
// numbers already in store order (offsets) need no work; texts and other
// numbers go through a radix sort of twelve-byte keys (their first eight
// bytes and the string's index): the first byte that differs spreads them
// into buckets, each bucket is sorted from its last byte up, and only texts
// sharing all eight bytes compare the rest.

#include "core/background_run.h"
#include "core/strings_columns.h"
#include "stores/string_store.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quarrow::core {

struct StringsSort {
    std::size_t column = kOffsetColumn;  // in stringsColumns()
    bool descending = false;
    bool operator==(const StringsSort&) const = default;
};

// Store indices in table order; null stands for the store's own order.
using StringOrder = std::shared_ptr<const std::vector<std::uint32_t>>;

// Stages a sort reports through its control, at most.
inline constexpr int kSortStages = 4;

// The order of every string of `store` under `sort`, or nothing when
// cancelled. Progress is reported as stages of parts done.
std::optional<StringOrder> sortStrings(const StringStore& store, const StringsSort& sort, RunControl& control);

}  // namespace quarrow::core

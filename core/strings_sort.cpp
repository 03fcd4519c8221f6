#include "core/strings_sort.h"

#include "core/run_in_parts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <numeric>

namespace quarrow::core {
namespace {

// Strings per part of a pass over the store.
constexpr std::size_t kPartStrings = std::size_t{1} << 16;
// Buckets this small are sorted by comparison.
constexpr std::size_t kSmallBucket = 64;
// Most counters a counting sort may hold (values times parts).
constexpr std::size_t kMostCounters = std::size_t{1} << 22;
// A comparison sort looks for a cancel this often.
constexpr std::uint32_t kComparisonsBetweenChecks = 1u << 16;

struct Stopped {};

void stopIfCancelled(const RunControl& control)
{
    if (control.cancelled())
        throw Stopped{};
}

std::size_t partCount(std::size_t strings)
{
    return std::max<std::size_t>(1, (strings + kPartStrings - 1) / kPartStrings);
}

// A string's place in the radix sort: its key's eight bytes (most
// significant first) and its index. Twelve bytes, so fifty million strings
// take 600 MB while sorting. Indices stay below 2^31, so the top bit of
// `tagged` says whether the key leaves part of the value out (a text longer
// than eight bytes): only such keys, when equal, need the store to be
// told apart; others are ordered by index alone.
constexpr std::uint32_t kPartialKey = 0x8000'0000u;

struct Key {
    std::uint32_t high;
    std::uint32_t low;
    std::uint32_t tagged;

    std::uint64_t bits() const { return (std::uint64_t{high} << 32) | low; }
    unsigned byteAt(int depth) const { return static_cast<unsigned>(bits() >> (56 - 8 * depth)) & 0xffu; }
    std::uint32_t index() const { return tagged & ~kPartialKey; }
    bool partial() const { return (tagged & kPartialKey) != 0; }
};

struct KeyBits {
    std::uint64_t bits;
    bool partial = false;
};

Key makeKey(KeyBits key, std::size_t index)
{
    return {static_cast<std::uint32_t>(key.bits >> 32), static_cast<std::uint32_t>(key.bits),
            static_cast<std::uint32_t>(index) | (key.partial ? kPartialKey : 0u)};
}

// The first eight bytes of a text as a number; zeros past its end, which no
// string holds, so a shorter text comes first.
std::uint64_t textPrefix(std::string_view text)
{
    unsigned char bytes[8] = {};
    if (!text.empty())  // an empty cell's text may have no bytes at all
        std::memcpy(bytes, text.data(), std::min<std::size_t>(text.size(), 8));
    std::uint64_t prefix = 0;
    for (const unsigned char b : bytes)
        prefix = (prefix << 8) | b;
    return prefix;
}

// A comparison that gives up when the work is cancelled. TieLess orders
// two store indices whose keys' bits are equal.
template <typename TieLess>
class CheckedLess {
public:
    CheckedLess(const TieLess& tieLess, const RunControl& control) : tieLess_(tieLess), control_(control) {}
    bool operator()(const Key& a, const Key& b)
    {
        if (++calls_ % kComparisonsBetweenChecks == 0)
            stopIfCancelled(control_);
        if (a.bits() != b.bits())
            return a.bits() < b.bits();
        if (a.partial() || b.partial())
            return tieLess_(a.index(), b.index());
        return a.index() < b.index();
    }

private:
    const TieLess& tieLess_;
    const RunControl& control_;
    std::uint32_t calls_ = 0;
};

// Windows of eight bytes a text sort looks at by radix before it compares
// whole texts; beyond this, runs of equal keys are few and comparing is
// cheap enough, and the recursion stays shallow for texts of any length.
constexpr int kMostWindows = 8;

// Sorts one bucket, whose keys agree in the bytes above `depth` and stand
// in index order: a least-significant-byte radix sort over the bytes left
// (passes over a byte that never differs are skipped), which moves keys in
// long runs through a spare array and keeps equal keys in index order. A
// run of equal keys that leave part of a text out is keyed again by the
// text's next eight bytes (rekey(index, window)) and sorted the same way,
// so the store is read once a key rather than at every comparison.
template <typename TieLess, typename Rekey>
void sortBucket(Key* first, Key* last, int depth, int window, const TieLess& tieLess, const Rekey& rekey,
                const RunControl& control)
{
    const auto n = static_cast<std::size_t>(last - first);
    if (n < 2)
        return;
    stopIfCancelled(control);
    if (n <= kSmallBucket) {
        std::sort(first, last, CheckedLess<TieLess>(tieLess, control));
        return;
    }
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (const Key* k = first; k != last; ++k) {
        for (int d = depth; d < 8; ++d)
            ++counts[static_cast<std::size_t>(d)][k->byteAt(d)];
    }
    const auto spare = std::make_unique_for_overwrite<Key[]>(n);
    Key* from = first;
    Key* to = spare.get();
    for (int d = 7; d >= depth; --d) {
        const auto& byteCounts = counts[static_cast<std::size_t>(d)];
        if (byteCounts[from->byteAt(d)] == n)
            continue;
        stopIfCancelled(control);
        std::array<std::size_t, 256> next{};
        std::size_t sum = 0;
        for (std::size_t b = 0; b < 256; ++b) {
            next[b] = sum;
            sum += byteCounts[b];
        }
        for (const Key* k = from; k != from + n; ++k)
            to[next[k->byteAt(d)]++] = *k;
        std::swap(from, to);
    }
    if (from != first)
        std::copy(from, from + n, first);
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        bool partial = first[i].partial();
        for (; j < n && first[j].bits() == first[i].bits(); ++j)
            partial = partial || first[j].partial();
        if (partial && j - i > 1) {
            if (j - i <= kSmallBucket || window + 1 >= kMostWindows) {
                std::sort(first + i, first + j, CheckedLess<TieLess>(tieLess, control));
            } else {
                for (Key* k = first + i; k != first + j; ++k)
                    *k = makeKey(rekey(k->index(), window + 1), k->index());
                sortBucket(first + i, first + j, 0, window + 1, tieLess, rekey, control);
            }
        }
        i = j;
    }
}

// Radix sort of every string by `key(i)` and then, where keys are equal and
// partial, by `tieLess`. Bytes above `depth` are the same in every key. The
// first byte that differs spreads the keys straight into their buckets as
// they are made, in index order; each bucket is then sorted on its own, the
// largest first, on every core.
template <typename Bits, typename TieLess, typename Rekey>
std::vector<std::uint32_t> radixSort(std::size_t count, const Bits& key, int depth, const TieLess& tieLess,
                                     const Rekey& rekey, RunControl& control)
{
    const std::size_t parts = partCount(count);
    const auto partRange = [&](std::size_t p) {
        return std::pair(p * kPartStrings, std::min(count, (p + 1) * kPartStrings));
    };
    std::vector<std::array<std::size_t, 256>> counts(parts);
    control.nextStage();
    if (!runInParts(
            parts,
            [&](std::size_t p, unsigned) {
                const auto [begin, end] = partRange(p);
                auto& partCounts = counts[p];
                partCounts.fill(0);
                for (std::size_t i = begin; i < end; ++i)
                    ++partCounts[(key(i).bits >> (56 - 8 * depth)) & 0xff];
            },
            control))
        throw Stopped{};

    std::array<std::size_t, 257> bucketStarts{};
    std::size_t at = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        bucketStarts[b] = at;
        for (auto& partCounts : counts) {
            const std::size_t c = partCounts[b];
            partCounts[b] = at;  // now where the part's keys of this byte go
            at += c;
        }
    }
    bucketStarts[256] = count;

    // Every key is written below; zeroing 600 MB first would only cost time.
    const auto keys = std::make_unique_for_overwrite<Key[]>(count);
    control.nextStage();
    if (!runInParts(
            parts,
            [&](std::size_t p, unsigned) {
                const auto [begin, end] = partRange(p);
                auto& next = counts[p];
                for (std::size_t i = begin; i < end; ++i) {
                    const KeyBits k = key(i);
                    keys[next[(k.bits >> (56 - 8 * depth)) & 0xff]++] = makeKey(k, i);
                }
            },
            control))
        throw Stopped{};
    std::vector<std::array<std::size_t, 256>>().swap(counts);

    std::vector<std::size_t> buckets(256);
    std::iota(buckets.begin(), buckets.end(), std::size_t{0});
    const auto size = [&](std::size_t b) { return bucketStarts[b + 1] - bucketStarts[b]; };
    std::stable_sort(buckets.begin(), buckets.end(), [&](std::size_t a, std::size_t b) { return size(a) > size(b); });
    control.nextStage();
    if (!runInParts(
            buckets.size(),
            [&](std::size_t k, unsigned) {
                const std::size_t b = buckets[k];
                sortBucket(keys.get() + bucketStarts[b], keys.get() + bucketStarts[b + 1], depth + 1, 0, tieLess,
                           rekey, control);
            },
            control))
        throw Stopped{};

    std::vector<std::uint32_t> order(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (k % kPartStrings == 0)
            stopIfCancelled(control);
        order[k] = keys[k].index();
    }
    return order;
}

struct NumberSpan {
    std::uint64_t least = UINT64_MAX;
    std::uint64_t most = 0;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    bool ascending = true;  // never falls from one string to the next
};

template <typename Number>
NumberSpan spanOf(std::size_t count, const Number& number, RunControl& control)
{
    const std::size_t parts = partCount(count);
    std::vector<NumberSpan> spans(parts);
    control.nextStage();
    if (!runInParts(
            parts,
            [&](std::size_t p, unsigned) {
                NumberSpan& s = spans[p];
                const std::size_t begin = p * kPartStrings, end = std::min(count, begin + kPartStrings);
                s.first = number(begin);
                std::uint64_t previous = s.first;
                for (std::size_t i = begin; i < end; ++i) {
                    const std::uint64_t v = number(i);
                    s.least = std::min(s.least, v);
                    s.most = std::max(s.most, v);
                    s.ascending = s.ascending && v >= previous;
                    previous = v;
                }
                s.last = previous;
            },
            control))
        throw Stopped{};
    NumberSpan all = spans.front();
    for (std::size_t p = 1; p < parts; ++p) {
        all.least = std::min(all.least, spans[p].least);
        all.most = std::max(all.most, spans[p].most);
        all.ascending = all.ascending && spans[p].ascending && spans[p].first >= all.last;
        all.last = spans[p].last;
    }
    return all;
}

// Numbers already in store order, from the largest: runs of equal numbers
// keep their order.
template <typename Number>
std::vector<std::uint32_t> reverseRuns(std::size_t count, const Number& number, const RunControl& control)
{
    std::vector<std::uint32_t> order(count);
    std::size_t out = 0;
    for (std::size_t end = count; end > 0;) {
        std::size_t begin = end - 1;
        const std::uint64_t v = number(begin);
        while (begin > 0 && number(begin - 1) == v)
            --begin;
        for (std::size_t i = begin; i < end; ++i) {
            if (out % kPartStrings == 0)
                stopIfCancelled(control);
            order[out++] = static_cast<std::uint32_t>(i);
        }
        end = begin;
    }
    return order;
}

// A stable counting sort for numbers of a small range: each part counts its
// values, then puts its strings in place.
template <typename Number>
std::vector<std::uint32_t> countingSort(std::size_t count, const Number& number, const NumberSpan& span,
                                        bool descending, RunControl& control)
{
    const std::size_t values = static_cast<std::size_t>(span.most - span.least) + 1;
    const std::size_t parts = std::clamp<std::size_t>(kMostCounters / values, 1, partCount(count));
    const std::size_t partSize = (count + parts - 1) / parts;
    std::vector<std::uint32_t> counters(parts * values, 0);
    control.nextStage();
    const auto slot = [&](std::size_t i) {
        const auto v = static_cast<std::size_t>(number(i) - span.least);
        return descending ? values - 1 - v : v;
    };
    const auto eachInPart = [&](std::size_t p, auto action) {
        const std::size_t begin = p * partSize, end = std::min(count, begin + partSize);
        for (std::size_t i = begin; i < end; ++i) {
            if ((i - begin) % kPartStrings == 0)
                stopIfCancelled(control);
            action(i, counters.data() + p * values);
        }
    };
    if (!runInParts(
            parts,
            [&](std::size_t p, unsigned) { eachInPart(p, [&](std::size_t i, std::uint32_t* c) { ++c[slot(i)]; }); },
            control))
        throw Stopped{};
    std::uint32_t at = 0;
    for (std::size_t v = 0; v < values; ++v) {
        for (std::size_t p = 0; p < parts; ++p) {
            const std::uint32_t c = counters[p * values + v];
            counters[p * values + v] = at;
            at += c;
        }
    }
    std::vector<std::uint32_t> order(count);
    control.nextStage();
    if (!runInParts(
            parts,
            [&](std::size_t p, unsigned) {
                eachInPart(p, [&](std::size_t i, std::uint32_t* c) {
                    order[c[slot(i)]++] = static_cast<std::uint32_t>(i);
                });
            },
            control))
        throw Stopped{};
    return order;
}

std::optional<std::vector<std::uint32_t>> sortByNumber(const StringStore& store, const StringsColumn& column,
                                                       bool descending, RunControl& control)
{
    const std::size_t count = store.count();
    const auto number = [&store, get = column.number](std::size_t i) { return get(store, i); };
    const NumberSpan span = spanOf(count, number, control);
    if (span.ascending)
        return descending ? std::optional(reverseRuns(count, number, control)) : std::nullopt;
    if (span.most - span.least < kMostCounters)
        return countingSort(count, number, span, descending, control);
    const int depth = std::countl_zero(span.least ^ span.most) / 8;
    return radixSort(
        count, [&](std::size_t i) { return KeyBits{descending ? ~number(i) : number(i)}; }, depth,
        [](std::uint32_t a, std::uint32_t b) { return a < b; },
        [](std::uint32_t, int) { return KeyBits{0}; },  // a number's key holds all of it
        control);
}

std::vector<std::uint32_t> sortByText(const StringStore& store, const StringsColumn& column, bool descending,
                                      RunControl& control)
{
    const auto text = [&store, get = column.text](std::uint32_t i) { return get(store, i); };
    const auto tieLess = [&](std::uint32_t a, std::uint32_t b) {
        const int c = text(a).compare(text(b));
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return a < b;
    };
    // Bytes 8 * window on of the text as a key.
    const auto windowKey = [&](std::uint32_t i, int window) {
        const std::string_view t = text(i);
        const std::size_t from = std::min(t.size(), 8 * static_cast<std::size_t>(window));
        const std::uint64_t prefix = textPrefix(t.substr(from));
        return KeyBits{descending ? ~prefix : prefix, t.size() > from + 8};
    };
    return radixSort(
        store.count(), [&](std::size_t i) { return windowKey(static_cast<std::uint32_t>(i), 0); }, 0, tieLess,
        windowKey, control);
}

}  // namespace

std::optional<StringOrder> sortStrings(const StringStore& store, const StringsSort& sort, RunControl& control)
{
    if (store.count() == 0)
        return StringOrder();
    const StringsColumn& column = stringsColumns()[sort.column];
    try {
        std::optional<std::vector<std::uint32_t>> order;
        if (column.kind == CellKind::Text || column.kind == CellKind::Path)
            order = sortByText(store, column, sort.descending, control);
        else
            order = sortByNumber(store, column, sort.descending, control);
        if (!order)
            return StringOrder();
        return std::make_shared<const std::vector<std::uint32_t>>(std::move(*order));
    } catch (const Stopped&) {
        return std::nullopt;
    }
}

}  // namespace quarrow::core

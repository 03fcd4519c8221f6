/*
 * Turns one table view into the next: StringsViewJob::atOnce answers the cases that need no work,
 * and run sorts with sortStrings, then filters the sorted order. The filter splits the rows into
 * parts of kFilterPart strings and tests each part on a worker thread with that thread's own
 * matchers. It then copies the kept parts, again in parallel, into one vector at offsets summed
 * from their sizes. A cancel during any stage makes the job return nothing, and the new view
 * shares the old view's order when no sort ran.
 */
#include "core/strings_view.h"

#include "core/run_in_parts.h"

#include <algorithm>

namespace quarrow::core {
namespace {

// Strings per part of the filter.
constexpr std::size_t kFilterPart = std::size_t{1} << 15;

// The store indices of `order` whose texts match, in that order; nothing
// when cancelled.
std::optional<std::vector<std::uint32_t>> filterStrings(const StringStore& store, const StringOrder& order,
                                                        const StringsFilter& filter, RunControl& control)
{
    // Without an order the store's own order is walked, so position k is store index k.
    const std::size_t count = order ? order->size() : store.count();
    // One matcher a thread: a pattern's matcher keeps what it learns. The
    // UTF-8 texts of charset runs have matchers of their own.
    std::vector<std::unique_ptr<StringMatcher>> matchers(partThreads());
    std::vector<std::unique_ptr<StringMatcher>> utf8Matchers(partThreads());
    if (filter.matchesText()) {
        for (std::size_t t = 0; t < matchers.size(); ++t) {
            matchers[t] = StringMatcher::make(filter);
            utf8Matchers[t] = StringMatcher::makeForUtf8(filter);
            // A filter whose matcher cannot be made gives an empty result, not a cancel, so the
            // table shows no string.
            if (!matchers[t] || !utf8Matchers[t])
                return std::vector<std::uint32_t>();
        }
    }
    const StringsColumn& fileColumn = stringsColumns()[kFileColumn];
    const auto kept = [&](std::uint32_t i, const StringMatcher* latin1, const StringMatcher* utf8) {
        if (filter.script != kNoScript && store.script(i) != filter.script)
            return false;
        if (filter.kinds != 0 && (store.kinds(i) & filter.kinds) == 0)
            return false;
        if (!filter.file.empty() && fileColumn.text(store, i).find(filter.file) == std::string_view::npos)
            return false;
        if (filter.state != FsState::Unknown && store.place(i).state != filter.state)
            return false;
        // With no text to match, the tests above alone decide.
        if (!latin1)
            return true;
        // Charset-run strings go to the UTF-8 matcher; every other encoding goes to the other one.
        return store.encoding(i) == StringEncoding::Charset ? utf8->matches(store.text(i))
                                                             : latin1->matches(store.text(i));
    };
    // Rounds up, with at least one part: 100000 strings make (100000 + 32767) / 32768 = 4 parts,
    // the last covering 98304 to 99999; zero strings still make one empty part.
    const std::size_t parts = std::max<std::size_t>(1, (count + kFilterPart - 1) / kFilterPart);
    std::vector<std::vector<std::uint32_t>> shownParts(parts);
    control.nextStage();
    const bool done = runInParts(
        parts,
        [&](std::size_t p, unsigned thread) {
            const StringMatcher* latin1 = matchers[thread].get();
            const StringMatcher* utf8 = utf8Matchers[thread].get();
            const std::size_t end = std::min(count, (p + 1) * kFilterPart);
            for (std::size_t k = p * kFilterPart; k < end; ++k) {
                const std::uint32_t i = order ? (*order)[k] : static_cast<std::uint32_t>(k);
                if (kept(i, latin1, utf8))
                    shownParts[p].push_back(i);
            }
        },
        control);
    if (!done)
        return std::nullopt;
    // Put together on every core too: at tens of millions of strings the
    // copy alone takes a while.
    std::vector<std::size_t> starts(parts + 1, 0);
    // Running sums give each part its place: sizes 3, 0, 5 give starts 0, 3, 3, 8, and
    // starts[parts] is the total.
    for (std::size_t p = 0; p < parts; ++p)
        starts[p + 1] = starts[p] + shownParts[p].size();
    std::vector<std::uint32_t> shown(starts[parts]);
    control.nextStage();
    const bool joined = runInParts(
        parts,
        [&](std::size_t p, unsigned) {
            std::copy(shownParts[p].begin(), shownParts[p].end(),
                      shown.begin() + static_cast<std::ptrdiff_t>(starts[p]));
            // Frees each part as soon as it is copied, so the parts and the joined vector are not
            // all held in full at once.
            std::vector<std::uint32_t>().swap(shownParts[p]);
        },
        control);
    if (!joined)
        return std::nullopt;
    return shown;
}

}  // namespace

StringsView StringsView::all(std::size_t count)
{
    StringsView view;
    view.count_ = count;
    return view;
}

StringsViewJob::StringsViewJob(const StringStore& store, StringsView from, StringsSort sort, StringsFilter filter)
    : store_(store), from_(std::move(from)), sort_(sort), filter_(std::move(filter))
{
}

std::optional<StringsView> StringsViewJob::atOnce() const
{
    const bool refused = filterError(filter_).has_value();
    if (!refused && (sorts() || filters()))
        return std::nullopt;
    StringsView view = from_;
    view.filter_ = filter_;
    // A refused pattern gets an empty vector, so no row shows, while from_'s order and sort stay;
    // otherwise null shows every string of that order.
    view.shown_ = refused ? std::make_shared<const std::vector<std::uint32_t>>() : nullptr;
    return view;
}

std::optional<StringsView> StringsViewJob::run(RunControl& control) const
{
    StringsView view;
    view.count_ = store_.count();
    view.sort_ = sort_;
    view.filter_ = filter_;
    // Starting from the old order lets a change of filter alone reuse it instead of sorting again.
    view.order_ = from_.order_;
    // Must cover the stages reported: up to kSortStages for the sort, plus the filter's two
    // nextStage calls.
    control.planStages((sorts() ? kSortStages : 0) + (filters() ? 2 : 0));
    if (sorts()) {
        std::optional<StringOrder> order = sortStrings(store_, sort_, control);
        if (!order)
            return std::nullopt;
        view.order_ = std::move(*order);
    }
    if (filters()) {
        std::optional<std::vector<std::uint32_t>> shown = filterStrings(store_, view.order_, filter_, control);
        if (!shown)
            return std::nullopt;
        view.shown_ = std::make_shared<const std::vector<std::uint32_t>>(std::move(*shown));
    }
    return view;
}

}  // namespace quarrow::core

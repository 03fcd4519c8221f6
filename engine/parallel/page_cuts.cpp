/*
 * Splits a file span into pages that begin only where a CutRule accepts a cut. Each page after the
 * first starts at the first accepted position inside its nominal pageSize range, and a page with
 * no such position is folded into the page before it. Each page's search runs once, shared among
 * threads through PagedSpan's state and condition variable.
 */
#include "parallel/page_cuts.h"

#include "base/messages.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <unistd.h>

namespace quarrow {
namespace {

constexpr std::uint64_t kSearchStep = 64 * 1024;

// Reads [begin, end) in full; a file that got shorter reads as far as it goes.
std::size_t readAt(int descriptor, std::uint8_t* buffer, std::uint64_t begin, std::uint64_t end)
{
    std::size_t done = 0;
    const std::size_t want = static_cast<std::size_t>(end - begin);
    while (done < want) {
        // Retries on EINTR and throws Error on any other failure; 0 bytes means end of file.
        const ssize_t got = ::pread(descriptor, buffer + done, want - done, static_cast<off_t>(begin + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw Error(messages::ioMessage(errno));
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace

std::optional<std::size_t> CutRule::firstCut(const std::uint8_t* bytes, std::size_t size, std::size_t from,
                                             std::size_t to) const
{
    const std::size_t r = reach();
    for (std::size_t q = from; q < to; ++q) {
        // The rule sees the byte at q with up to reach bytes of context on each side, clipped at
        // the buffer's ends.
        if (cutAt(bytes + q, std::min(r, q), std::min(r, size - q)))
            return q;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> findCut(int descriptor, FileSpan span, std::uint64_t from, std::uint64_t limit,
                                     const CutRule& rule)
{
    const std::uint64_t reach = rule.reach();
    const std::uint64_t stop = std::min(limit, span.end);
    // The span's first byte is never a cut, because page 0 already starts there.
    std::uint64_t p = std::max(from, span.begin + 1);
    if (p >= stop)
        return std::nullopt;
    // Most searches end within a few bytes: read small first, then larger.
    std::uint64_t step = 256;
    std::vector<std::uint8_t> buffer;
    while (p < stop) {
        step = std::min(step * 2, kSearchStep);
        const std::uint64_t last = std::min(stop, p + step);  // candidates [p, last)
        // The buffer adds reach bytes of context before p and after last, clipped to the span.
        // With reach 4 and p = 1000 in the first round (step 512), the candidates are [1000, 1512)
        // and the read is [996, 1516).
        const std::uint64_t lo = p - std::min(reach, p - span.begin);
        const std::uint64_t hi = std::min(span.end, last + reach);
        buffer.resize(static_cast<std::size_t>(hi - lo));
        const std::uint64_t got = lo + readAt(descriptor, buffer.data(), lo, hi);
        // A file that got shorter leaves fewer candidates; only bytes actually read count.
        const std::uint64_t candidatesEnd = std::min(last, got);
        if (p < candidatesEnd) {
            if (const auto cut = rule.firstCut(buffer.data(), static_cast<std::size_t>(got - lo),
                                               static_cast<std::size_t>(p - lo),
                                               static_cast<std::size_t>(candidatesEnd - lo)))
                return lo + *cut;
        }
        if (got < hi)
            break;  // the file ended early
        p = last;
    }
    return std::nullopt;
}

std::uint64_t pageCount(FileSpan span, std::uint64_t pageSize)
{
    if (pageSize == 0 || span.size() <= pageSize)
        return 1;
    // Rounds up: a 40 MiB span with 16 MiB pages gives 3 pages.
    return (span.size() + pageSize - 1) / pageSize;
}

PagedSpan::PagedSpan(int descriptor, FileSpan span, std::uint64_t pageSize, const CutRule& rule)
    : descriptor_(descriptor),
      span_(span),
      pageSize_(pageSize),
      rule_(rule),
      count_(pageCount(span, pageSize)),
      searches_(count_, Search::NotStarted),
      starts_(count_)
{
}

std::optional<std::uint64_t> PagedSpan::start(std::uint64_t index)
{
    if (index == 0)
        return span_.begin;
    std::unique_lock lock(mutex_);
    // One thread searches each index, and the others wait for it and reuse its cached answer. The
    // search runs unlocked, so different pages are searched side by side.
    done_.wait(lock, [&] { return searches_[index] != Search::Running; });
    if (searches_[index] == Search::Done)
        return starts_[index];
    searches_[index] = Search::Running;
    lock.unlock();
    const std::uint64_t nominalBegin = span_.begin + index * pageSize_;
    const std::uint64_t nominalEnd = index + 1 == count_ ? span_.end : nominalBegin + pageSize_;
    std::optional<std::uint64_t> found;
    try {
        found = findCut(descriptor_, span_, nominalBegin, nominalEnd, rule_);
    } catch (...) {
        lock.lock();
        // The index goes back to NotStarted so that a waiting or later caller retries the search.
        searches_[index] = Search::NotStarted;
        done_.notify_all();
        throw;
    }
    lock.lock();
    starts_[index] = found;
    searches_[index] = Search::Done;
    done_.notify_all();
    return found;
}

std::optional<FileSpan> PagedSpan::page(std::uint64_t index)
{
    if (index >= count_)
        return std::nullopt;
    const auto begin = start(index);
    // No cut was found in its nominal range, so this page has no bytes of its own.
    if (!begin)
        return std::nullopt;
    // The end is the next page start that exists, or else the span's end: if page 1 finds no cut,
    // page 0 runs to page 2's start.
    for (std::uint64_t next = index + 1; next < count_; ++next) {
        if (const auto end = start(next))
            return FileSpan{*begin, *end};
    }
    return FileSpan{*begin, span_.end};
}

std::uint64_t defaultPageSize()
{
    // Computed once: 16 MiB, or QUARROW_PAGE_SIZE when its whole value is a positive decimal
    // number. Later changes to the environment are not seen.
    static const std::uint64_t size = [] {
        std::uint64_t value = std::uint64_t{16} << 20;
        if (const char* text = std::getenv("QUARROW_PAGE_SIZE")) {
            std::uint64_t parsed = 0;
            const char* end = text + std::strlen(text);
            const auto [stop, fault] = std::from_chars(text, end, parsed);
            if (fault == std::errc() && stop == end && parsed > 0)
                value = parsed;
        }
        return value;
    }();
    return size;
}

}  // namespace quarrow

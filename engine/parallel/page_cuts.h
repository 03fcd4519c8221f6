#pragma once
// Cutting a file into pages that are scanned apart and give, put together in
// order, exactly what one scan of the whole file gives.
//
// A position p is a cut when nothing the scan finds spans it: no string
// (or row, or match) holds bytes on both sides. Scanning [begin, p) and
// [p, end) apart then finds the same things as scanning [begin, end). Each
// scan says where it may be cut through a CutRule that looks at the few
// bytes around p; a page starts at the first cut in its nominal part of the
// file and ends where the next page starts, so no run is ever split and no
// margin or merge is needed. A page whose nominal part holds no cut (a run
// longer than a page) is empty, and the page before it goes on to the next
// cut.

#include <cstddef>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace quarrow {

// A part [begin, end) of a file.
struct FileSpan {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t size() const { return end - begin; }
};

class CutRule {
public:
    virtual ~CutRule() = default;
    // How many bytes before and from a position the rule looks at.
    virtual unsigned reach() const = 0;
    // Whether the position of byte `at` is a cut. Bytes [at - before, at +
    // after) are readable, before and after at most reach(); bytes outside
    // them lie outside the span scanned, so nothing found can use them.
    virtual bool cutAt(const std::uint8_t* at, std::size_t before, std::size_t after) const = 0;

    // The first cut among the positions [from, to) of `bytes` (bytes outside
    // [0, size) lie outside the span); by default cutAt at each position. A
    // rule may answer faster: inside a run longer than a page every position
    // is looked at.
    virtual std::optional<std::size_t> firstCut(const std::uint8_t* bytes, std::size_t size, std::size_t from,
                                                std::size_t to) const;
};

// The first cut p with max(from, span.begin + 1) <= p < min(limit,
// span.end), reading the bytes from `descriptor`; nothing when there is none.
// Throws quarrow::Error when a read fails.
std::optional<std::uint64_t> findCut(int descriptor, FileSpan span, std::uint64_t from, std::uint64_t limit,
                                     const CutRule& rule);

// How many pages of `pageSize` bytes the span is cut into (at least 1).
std::uint64_t pageCount(FileSpan span, std::uint64_t pageSize);

// The pages of one span, shared by the jobs that scan them: the start of each
// page (the first cut in its nominal part, or none) is searched once, by the
// first job that needs it, and the others wait for that answer. A page ends
// where the next page that has a start begins, so inside a run longer than
// many pages the workers share the search instead of each doing it again.
class PagedSpan {
public:
    PagedSpan(int descriptor, FileSpan span, std::uint64_t pageSize, const CutRule& rule);
    PagedSpan(const PagedSpan&) = delete;
    PagedSpan& operator=(const PagedSpan&) = delete;

    std::uint64_t count() const { return count_; }
    // The bytes of page `index`; nothing when the page is empty. Safe to
    // call from several threads. Throws quarrow::Error when a read fails.
    std::optional<FileSpan> page(std::uint64_t index);

private:
    std::optional<std::uint64_t> start(std::uint64_t index);

    enum class Search : std::uint8_t { NotStarted, Running, Done };
    int descriptor_;
    FileSpan span_;
    std::uint64_t pageSize_;
    const CutRule& rule_;
    std::uint64_t count_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<Search> searches_;
    std::vector<std::optional<std::uint64_t>> starts_;
};

// 16 MiB; QUARROW_PAGE_SIZE=N (bytes, from 1) sets another, so that tests
// can cut small inputs into many pages.
std::uint64_t defaultPageSize();

}  // namespace quarrow

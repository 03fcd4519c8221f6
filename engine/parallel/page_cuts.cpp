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

std::optional<std::uint64_t> findCut(int descriptor, FileSpan span, std::uint64_t from, std::uint64_t limit,
                                     const CutRule& rule)
{
    const std::uint64_t reach = rule.reach();
    const std::uint64_t stop = std::min(limit, span.end);
    std::uint64_t p = std::max(from, span.begin + 1);
    if (p >= stop)
        return std::nullopt;
    // Most searches end within a few bytes: read small first, then larger.
    std::uint64_t step = 256;
    std::vector<std::uint8_t> buffer;
    while (p < stop) {
        step = std::min(step * 2, kSearchStep);
        const std::uint64_t last = std::min(stop, p + step);  // candidates [p, last)
        const std::uint64_t lo = p - std::min(reach, p - span.begin);
        const std::uint64_t hi = std::min(span.end, last + reach);
        buffer.resize(static_cast<std::size_t>(hi - lo));
        const std::uint64_t got = lo + readAt(descriptor, buffer.data(), lo, hi);
        const std::uint64_t candidatesEnd = std::min(last, got);
        for (std::uint64_t q = p; q < candidatesEnd; ++q) {
            const std::uint8_t* at = buffer.data() + (q - lo);
            if (rule.cutAt(at, static_cast<std::size_t>(std::min(reach, q - lo)),
                           static_cast<std::size_t>(std::min(reach, got - q))))
                return q;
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
    return (span.size() + pageSize - 1) / pageSize;
}

std::optional<FileSpan> pageSpan(int descriptor, FileSpan span, std::uint64_t index, std::uint64_t pageSize,
                                 const CutRule& rule)
{
    const std::uint64_t count = pageCount(span, pageSize);
    if (index >= count)
        return std::nullopt;
    const std::uint64_t nominalBegin = span.begin + index * pageSize;
    const std::uint64_t nominalEnd = index + 1 == count ? span.end : nominalBegin + pageSize;
    FileSpan page{nominalBegin, span.end};
    if (index > 0) {
        const auto start = findCut(descriptor, span, nominalBegin, nominalEnd, rule);
        if (!start)
            return std::nullopt;
        page.begin = *start;
    }
    if (index + 1 < count)
        page.end = findCut(descriptor, span, nominalEnd, span.end, rule).value_or(span.end);
    return page;
}

std::uint64_t defaultPageSize()
{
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

// How the scan should read a regular file: the same scan (no output) fed by
// read() at several sizes, by a mapping with sequential advice, and by a
// reader thread that reads the next buffer while the scan examines this one.
// Prints the median of each, interleaved rounds.
// Usage: quarrow-read-bench FILE [ROUNDS]

#include "base/char_filter.h"
#include "rows/row_builder.h"
#include "rows/scan.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct CountingSink final : quarrow::RowSink {
    void appendRow(std::string_view row, std::uint64_t) override { bytes += row.size() + 1; }
    std::uint64_t bytes = 0;
};

struct Scan {
    // The members are constructed in declaration order, so limits, filter and sink exist before
    // the builder that is given them; the feed function is the one for the default scan path.
    Scan() : builder(limits, filter, sink, 64 * 1024), feed(quarrow::detail::feedFunctionFor(quarrow::defaultScanPath())) {}
    void take(const std::uint8_t* bytes, std::size_t n)
    {
        // Sets the base before each feed so row offsets stay relative to the whole file: after two
        // 64 KiB pieces the third is fed with base 131072.
        builder.setBase(position);
        feed(builder, bytes, n);
        position += n;
    }
    // The same limits the scan benchmark passes, with 80 as the second value.
    quarrow::ScanLimits limits{INT32_MAX, 80};
    quarrow::CharFilter filter{quarrow::SymbolSet{}};
    CountingSink sink;
    quarrow::detail::RowBuilder builder;
    quarrow::detail::FeedFunction feed;
    std::uint64_t position = 0;
};

// Feeds the scan one read() at a time, passing exactly the bytes each call returned, so short
// reads are handled. The loop ends when read returns 0 or -1. If open fails, the read on -1 fails
// at once and the count is 0.
std::uint64_t withReads(const char* path, std::size_t size)
{
    const int fd = ::open(path, O_RDONLY);
    Scan scan;
    std::vector<std::uint8_t> buffer(size);
    for (ssize_t got; (got = ::read(fd, buffer.data(), size)) > 0;)
        scan.take(buffer.data(), static_cast<std::size_t>(got));
    ::close(fd);
    return scan.sink.bytes;
}

// Maps the whole file once and advises sequential access, then feeds it to the scan in 256 KiB
// pieces, as a read loop of that size would.
std::uint64_t withMapping(const char* path)
{
    const int fd = ::open(path, O_RDONLY);
    struct stat info {};
    ::fstat(fd, &info);
    const auto size = static_cast<std::size_t>(info.st_size);
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::madvise(at, size, MADV_SEQUENTIAL);
    Scan scan;
    const auto* bytes = static_cast<const std::uint8_t*>(at);
    // The last piece is whatever is left: a 600 KiB file is fed as 256, 256 and 88 KiB.
    for (std::size_t done = 0; done < size; done += 256 * 1024)
        scan.take(bytes + done, std::min<std::size_t>(256 * 1024, size - done));
    ::munmap(at, size);
    ::close(fd);
    return scan.sink.bytes;
}

// Windows of the file mapped one at a time, populated at once: no copy, no
// fault per page, and only one window resident at a time.
std::uint64_t withMappedWindows(const char* path, std::size_t window)
{
    const int fd = ::open(path, O_RDONLY);
    struct stat info {};
    ::fstat(fd, &info);
    const auto size = static_cast<std::size_t>(info.st_size);
    Scan scan;
    // Each mapping starts at offset done, a multiple of the window. mmap needs that offset to be a
    // multiple of the page size, which 2 MiB and 8 MiB windows are.
    for (std::size_t done = 0; done < size; done += window) {
        // Only the last window can be shorter than the window size.
        const std::size_t length = std::min(window, size - done);
        void* at = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, static_cast<off_t>(done));
        scan.take(static_cast<const std::uint8_t*>(at), length);
        ::munmap(at, length);
    }
    ::close(fd);
    return scan.sink.bytes;
}

// The reader thread fills the two buffers in turn while this thread scans them in the same turn.
// lengths is the only handshake: the reader waits for a slot to be -1, and the scanner waits for
// it to be 0 or more.
std::uint64_t withReaderThread(const char* path, std::size_t size)
{
    const int fd = ::open(path, O_RDONLY);
    Scan scan;
    std::vector<std::uint8_t> buffers[2] = {std::vector<std::uint8_t>(size), std::vector<std::uint8_t>(size)};
    ssize_t lengths[2] = {-1, -1};  // -1: empty, else bytes ready (0: end)
    std::mutex mutex;
    std::condition_variable changed;
    std::thread reader([&] {
        // Alternates between slots 0 and 1, waiting until the scanner has emptied the slot before
        // reading into it again.
        for (int i = 0;; i ^= 1) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return lengths[i] < 0; });
            }
            // Reads outside the lock, so the scan of the other buffer goes on meanwhile.
            const ssize_t got = ::read(fd, buffers[i].data(), size);
            {
                std::lock_guard lock(mutex);
                // A read error (-1) is stored as 0, so the scanner treats it as the end of the
                // file.
                lengths[i] = std::max<ssize_t>(got, 0);
            }
            changed.notify_all();
            // After end or error the reader stops, and the scanner finds 0 in that slot.
            if (got <= 0)
                return;
        }
    });
    // Takes the slots in the same 0, 1, 0 … order as the reader, so buffers are scanned in file
    // order.
    for (int i = 0;; i ^= 1) {
        ssize_t got;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return lengths[i] >= 0; });
            got = lengths[i];
        }
        // The reader has already returned by this point, so the join below does not block.
        if (got == 0)
            break;
        scan.take(buffers[i].data(), static_cast<std::size_t>(got));
        {
            std::lock_guard lock(mutex);
            // Marks the slot empty only after take has returned, so the reader never overwrites
            // bytes that are still being scanned.
            lengths[i] = -1;
        }
        changed.notify_all();
    }
    reader.join();
    ::close(fd);
    return scan.sink.bytes;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quarrow-read-bench FILE [ROUNDS]\n");
        return 2;
    }
    const char* path = argv[1];
    // The default is 5 rounds; std::stoi throws if the argument is not a number.
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 5;
    // Every way runs once per round, in this order, so slow drift in the machine's state is spread
    // across all of them.
    const std::vector<std::pair<std::string, std::function<std::uint64_t()>>> ways = {
        {"read 64 KiB", [&] { return withReads(path, 64 << 10); }},
        {"read 256 KiB (today)", [&] { return withReads(path, 256 << 10); }},
        {"read 1 MiB", [&] { return withReads(path, 1 << 20); }},
        {"read 4 MiB", [&] { return withReads(path, 4 << 20); }},
        {"mmap + MADV_SEQUENTIAL", [&] { return withMapping(path); }},
        {"mmap windows 2 MiB, populated", [&] { return withMappedWindows(path, 2 << 20); }},
        {"mmap windows 8 MiB, populated", [&] { return withMappedWindows(path, 8 << 20); }},
        {"reader thread, 2 x 256 KiB", [&] { return withReaderThread(path, 256 << 10); }},
        {"reader thread, 2 x 1 MiB", [&] { return withReaderThread(path, 1 << 20); }},
    };
    std::map<std::string, std::vector<double>> times;
    std::uint64_t expected = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const auto& [name, run] : ways) {
            const auto start = Clock::now();
            const std::uint64_t bytes = run();
            times[name].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            // The first nonzero count becomes the reference that every other run must match, since
            // all ways feed the same scan the same bytes.
            if (expected == 0)
                expected = bytes;
            if (bytes != expected)
                std::fprintf(stderr, "%s: %llu bytes of rows, expected %llu\n", name.c_str(),
                             static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(expected));
        }
    }
    for (const auto& [name, run] : ways) {
        auto& t = times[name];
        std::sort(t.begin(), t.end());
        // The median is the middle element after sorting: index 2 of 5 rounds. With an even count
        // it is the upper of the two middle values.
        std::printf("%-28s median %8.1f ms\n", name.c_str(), t[t.size() / 2]);
    }
    return 0;
}

// quarrow-pages-bench: what one page of the strings mode costs, on one thread,
// to foresee how the scan scales past the two cores this machine has.
//
//   quarrow-pages-bench FILE [PAGE_MIB]
//
// For each page of FILE (16 MiB unless PAGE_MIB says otherwise), one after
// the other on this thread: finding where the page starts and ends (the cut
// search), scanning it with quarrow-scan's printer into memory (what a worker
// does), and then the part only one thread can do: handing the page's output
// through the ordered output to the output (here a file in memory). Also the cost of
// reading a page from the page cache alone. From these it prints the speed-up
// the page times allow at 2, 8, 32 and 64 workers: the workers' part divides,
// the ordered writing does not.
#include "cli/strings_printer.h"
#include "io/buffered_writer.h"
#include "parallel/job_runner.h"
#include "parallel/page_cuts.h"
#include "parallel/strings_pages.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace quarrow;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class MemoryDrain final : public ByteDrain {
public:
    void take(std::string_view bytes) override { bytes_.append(bytes); }
    std::string bytes_;
};

// A file in memory: the writes copy every byte as writing to a pipe or a
// cached file does (/dev/null would take them for free).
class MemoryFileDestination final : public OutputDestination {
public:
    MemoryFileDestination() : fd_(::memfd_create("pages-bench-output", MFD_CLOEXEC)), out_(fd_) {}
    ~MemoryFileDestination() override { ::close(fd_); }
    void write(OutputChannel, std::string_view bytes) override { out_.write(bytes); }
    void flush() { out_.flush(); }

private:
    int fd_;
    BufferedWriter out_;
};

struct Mode {
    const char* name;
    StringsOptions options;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: quarrow-pages-bench FILE [PAGE_MIB]\n", stderr);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const std::uint64_t pageSize = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 16) << 20;
    const FileSpan whole{0, static_cast<std::uint64_t>(info.st_size)};
    const std::uint64_t pages = pageCount(whole, pageSize);

    Mode all{"--strings -e all", {}};
    all.options.utf16le = all.options.utf16be = true;
    Mode single{"--strings --printable (strings -a)", {}};
    single.options.printable = true;

    // Reading alone: pread of each page into one buffer (the page cache's copy).
    std::vector<char> buffer(pageSize);
    auto start = Clock::now();
    for (std::uint64_t page = 0; page < pages; ++page) {
        const std::uint64_t at = page * pageSize;
        const std::size_t want = static_cast<std::size_t>(std::min(pageSize, whole.end - at));
        for (std::size_t done = 0; done < want;) {
            const ssize_t got = ::pread(fd, buffer.data() + done, want - done, static_cast<off_t>(at + done));
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
    }
    const double readPerPage = secondsSince(start) / static_cast<double>(pages);

    std::printf("%s: %llu pages of %llu MiB\n", argv[1], static_cast<unsigned long long>(pages),
                static_cast<unsigned long long>(pageSize >> 20));
    std::printf("reading a page from the page cache alone: %.2f ms (%.1f GB/s)\n\n", readPerPage * 1e3,
                static_cast<double>(pageSize) / readPerPage / 1e9);
    for (const Mode* mode : {&all, &single}) {
        const StringsCutRule rule(mode->options);
        PagedSpan paged(fd, whole, pageSize, rule);
        std::vector<double> cut, scan;
        std::vector<std::string> outputs;
        std::uint64_t outputBytes = 0;
        for (std::uint64_t page = 0; page < pages; ++page) {
            start = Clock::now();
            const auto span = paged.page(page);
            cut.push_back(secondsSince(start));
            start = Clock::now();
            MemoryDrain drain;
            {
                BufferedWriter out(drain, 256 * 1024);
                cli::StringsPrinter printer(out, cli::StringsFormat::Text, {}, {}, false);
                if (span) {
                    ScanOptions tuning;
                    tuning.readAhead = false;
                    scanStringsSpan(fd, *span, mode->options, printer, tuning);
                }
                out.flush();
            }
            scan.push_back(secondsSince(start));
            outputBytes += drain.bytes_.size();
            outputs.push_back(std::move(drain.bytes_));
        }
        // The ordered part: every page's output through the ordered output to
        // the output, in order, on one thread.
        MemoryFileDestination destination;
        OrderedOutput ordered(destination, 64 << 20);
        start = Clock::now();
        for (std::uint64_t page = 0; page < pages; ++page) {
            ordered.write(page, OutputChannel::Out, outputs[page]);
            ordered.finish(page);
        }
        destination.flush();
        const double writePerPage = secondsSince(start) / static_cast<double>(pages);

        double work = 0;
        for (std::uint64_t page = 0; page < pages; ++page)
            work += cut[page] + scan[page];
        const double workPerPage = work / static_cast<double>(pages);
        std::printf("%s\n", mode->name);
        std::printf("  per page: cut search %.3f ms, scan and print %.2f ms (median %.2f, max %.2f), "
                    "output %.2f MiB\n",
                    median(cut) * 1e3, workPerPage * 1e3, median(scan) * 1e3,
                    *std::max_element(scan.begin(), scan.end()) * 1e3,
                    static_cast<double>(outputBytes) / static_cast<double>(pages) / (1 << 20));
        std::printf("  ordered writing (one thread): %.2f ms a page, %.1f%% of the work\n", writePerPage * 1e3,
                    100 * writePerPage / workPerPage);
        std::printf("  one thread: %.0f MiB/s\n", static_cast<double>(pageSize >> 20) / (workPerPage + writePerPage));
        for (int workers : {2, 8, 32, 64}) {
            // Workers scan pages side by side; the writing of one page overlaps
            // the scans of the next, so the slower of the two sets the pace.
            const double perPage = std::max(workPerPage / workers, writePerPage);
            // Memory traffic: the page cache's copy into the read buffer (read
            // and written), the scan's read of it, and the output copied twice
            // (into the held output, out to the file).
            const double traffic = 3.0 * static_cast<double>(pageSize) +
                                   4.0 * static_cast<double>(outputBytes) / static_cast<double>(pages);
            std::printf("  %2d workers: %5.1fx, %6.0f MiB/s of input, %5.1f GB/s of memory traffic%s\n", workers,
                        (workPerPage + writePerPage) / perPage, static_cast<double>(pageSize >> 20) / perPage,
                        traffic / perPage / 1e9, perPage == writePerPage ? ", bound by the ordered writing" : "");
        }
        std::printf("\n");
    }
    ::close(fd);
    return 0;
}

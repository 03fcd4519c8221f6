/*
 * Scans files beyond what the in-memory tests reach: a 5 GiB sparse file read to its end in flat
 * memory with row offsets past 4 GiB, and a file that shrinks or grows while it is read.
 * WatchingSink keeps the last progress report and can change the file from the first one, so the
 * change falls between reads.
 */
#include "base/char_filter.h"
#include "rows/scan.h"
#include "support/recording_sink.h"
#include "support/temp_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace quarrow {
namespace {

using testing::RecordingSink;
using testing::TempDir;
using Rows = std::vector<std::string>;

// Records progress and lets a test act on the file between reads.
class WatchingSink : public RecordingSink {
public:
    // Run on every progress report; keepGoing always returns true, so the scan never stops here.
    std::function<void(const ScanProgress&)> onProgress;
    ScanProgress last;
    bool keepGoing(const ScanProgress& progress) override
    {
        last = progress;
        if (onProgress)
            onProgress(progress);
        return true;
    }
};

// The process's peak resident size, in KiB on Linux.
long peakResidentKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void writeAt(const std::string& path, std::uint64_t offset, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

TEST(ScanLargeFileTest, SparseFileBeyondFourGibibytesIsReadToTheEndInFlatMemory)
{
    // truncate makes a 5 GiB file of zeros that takes almost no disk space.
    constexpr std::uint64_t kSize = 5ull << 30;
    TempDir dir;
    const std::string path = dir.write("sparse.img", "");
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kSize)), 0);
    // Text past the 32-bit boundary and in the very last bytes.
    writeAt(path, (4ull << 30) + 10, "past4GiB");
    writeAt(path, kSize - 3, "end");

    const long peakBefore = peakResidentKiB();
    WatchingSink sink;
    // The zeros are dropped, so the two texts join into one 11-character row, below the width of
    // 80.
    const ScanOutcome outcome = scanFile(path, {30000, 80}, {}, sink);
    EXPECT_EQ(outcome.end, ScanEnd::EndOfInput);
    EXPECT_EQ(sink.rows, Rows{"past4GiBend"});
    EXPECT_EQ(sink.offsets, std::vector<std::uint64_t>{(4ull << 30) + 10});
    EXPECT_EQ(outcome.rowsAppended, 1);
    EXPECT_EQ(sink.last.bytesRead, kSize);
    EXPECT_EQ(sink.last.totalBytes, kSize);
    EXPECT_LT(peakResidentKiB() - peakBefore, 16 * 1024) << "memory grew with the file";

    // Stopped by the line limit past 4 GiB, the empty last row sits just
    // after the byte that stopped the scan.
    RecordingSink stopped;
    // Width -20 ends a row at each kept byte and the line limit 0 stops after the first, so the
    // empty last row sits one byte after "p".
    scanFile(path, {0, -20}, {}, stopped);
    EXPECT_EQ(stopped.rows, (Rows{"p", ""}));
    EXPECT_EQ(stopped.offsets, (std::vector<std::uint64_t>{(4ull << 30) + 10, (4ull << 30) + 11}));
}

TEST(ScanLargeFileTest, FileChangingDuringTheScanEndsWhereItsBytesEnd)
{
    constexpr std::size_t kRead = 4096;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
        Rows expected;
    };
    const std::string start(3 * kRead, 'a');
    const std::vector<Case> cases = {
        {"shrinks", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 2 * kRead), 0); },
         {std::string(2 * kRead, 'a')}},
        {"shrinks to nothing", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 0), 0); },
         {std::string(kRead, 'a')}},
        {"grows", [&](const std::string& p) { writeAt(p, start.size(), "zz"); },
         {start + "zz"}},
    };
    // Read ahead on another thread, the change lands after some reads that
    // cannot be known: the scan still ends cleanly, with one row of bytes the
    // file held at one time or another.
    for (const bool ahead : {false, true}) {
        for (const Case& c : cases) {
            TempDir dir;
            const std::string path = dir.write("changing", start);
            WatchingSink sink;
            bool changed = false;
            // The change runs at the first progress report, after the first read, which is why
            // even a shrink to nothing leaves a row of kRead bytes.
            sink.onProgress = [&](const ScanProgress&) {
                if (!changed)
                    c.change(path);
                changed = true;
            };
            ScanOptions options;
            options.readSize = kRead;
            options.readAhead = ahead;
            const ScanOutcome outcome = scanFile(path, {30000, 1000000}, {}, sink, options);
            EXPECT_EQ(outcome.rowsAppended, 1) << c.name;
            // Reading ahead, more of the file may already be read before the change, so only a row
            // of at least one read that is a prefix of the bytes the file ever held is checked.
            if (!ahead) {
                EXPECT_EQ(sink.rows, c.expected) << c.name;
            } else if (sink.rows.size() == 1) {
                const std::string ever = start + "zz";
                EXPECT_GE(sink.rows[0].size(), kRead) << c.name;
                EXPECT_EQ(ever.compare(0, sink.rows[0].size(), sink.rows[0]), 0) << c.name;
            }
        }
    }
}

}  // namespace
}  // namespace quarrow

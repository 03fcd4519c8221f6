/*
 * Tests the row scan, which filters bytes from a file or a byte source through a ticked symbol
 * set, gathers them into rows that end by width and line-limit rules, and hands each row to a
 * sink. A table of cases runs through scanFile at two read sizes and on every scan path the
 * processor supports. Other tests call scanSource with small fake sources and sinks to check short
 * reads, read errors, a full sink, a store's byte budget, rows taken in parts, special files and
 * cancelling. The last test checks that reading ahead on a second thread gives the same rows,
 * offsets and ends. Sinks take part by overriding appendRow, keepGoing, approveRowBuffer or
 * takesRowParts, and each scan reports how it ended and how many rows it appended.
 */
#include "io/byte_source.h"
#include "base/char_filter.h"
#include "base/messages.h"
#include "io/read_ahead_source.h"
#include "stores/row_store.h"
#include "rows/scan.h"
#include "strings/strings_scan.h"
#include "support/memory_source.h"
#include "support/recording_sink.h"
#include "support/temp_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarrow {
namespace {

using testing::MemorySource;
using testing::RecordingSink;
using testing::TempDir;
using Rows = std::vector<std::string>;

// Dereferences symbolIndex's result without a check, so every character passed must have an index;
// the tests pass only space and punctuation.
SymbolSet symbolsFor(std::string_view chars)
{
    SymbolSet set;
    for (char c : chars)
        set.set(static_cast<std::size_t>(*symbolIndex(c)));
    return set;
}

std::string repeat(std::string_view unit, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += unit;
    return out;
}

// Builds count copies of row and then one last row; for example, rowsOf(14, 101 x's, 86 x's) gives
// 15 rows holding 1500 bytes.
Rows rowsOf(std::size_t count, const std::string& row, const std::string& last)
{
    Rows rows(count, row);
    rows.push_back(last);
    return rows;
}

// Cycles through the digits 0 to 9, so a byte lost, doubled or moved anywhere changes the text; n
// = 12 gives "012345678901".
std::string digitsOfLength(std::size_t n)
{
    std::string out(n, '0');
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>('0' + i % 10);
    return out;
}

// The limits stay as typed text, so every case also goes through readScanLimits; expected is a
// function so that the 30002-row list is built only when it is compared.
struct ScanCase {
    const char* name;
    std::string bytes;
    const char* maxLines;
    const char* width;
    const char* symbols;
    std::function<Rows()> expected;
};

// The limits are given as typed; "$1" and "x0" are read as hexadecimal, so the last case has a
// line limit of 1 and a width of 0 and gives rows of 21 and 19 bytes.
std::vector<ScanCase> scanCases()
{
    // At width w a row ends after w + 21 kept bytes: width 80 gives rows of 101, so 1500 letters
    // give 14 rows of 101 and one of 86, and width -21 ends a row at every byte, dropped ones
    // included. A line limit of N lets N + 1 rows end and then adds an empty row, so 30005 letters
    // with a limit of 30000 give 30001 rows of "a" plus "". A negative limit stops after the first
    // byte and adds no empty row.
    return {
        {"empty file gives one empty row", "", "30000", "80", "", [] { return Rows{""}; }},
        {"abc", "abc", "30000", "80", "", [] { return Rows{"abc"}; }},
        {"comma space and full stop dropped", "Hello, world.", "30000", "80", "",
         [] { return Rows{"Helloworld"}; }},
        {"ticked space and full stop kept, comma never", "Hello, world.", "30000", "80", " .",
         [] { return Rows{"Hello world."}; }},
        {"tab and high bytes dropped whatever is ticked", "\tA\xc8" "B\x7f", "30000", "80",
         " .:@!#$%^&*()-_=+[]{}|\\/?\"';<>~`", [] { return Rows{"AB"}; }},
        {"minus and underscore boxes", "a-b_c", "30000", "80", "-_", [] { return Rows{"a-b_c"}; }},
        {"1500 letters wrap at width plus 21", std::string(1500, 'x'), "30000", "80", "",
         [] { return rowsOf(14, std::string(101, 'x'), std::string(86, 'x')); }},
        {"unticked space still ends a long row", "aaaa bbbb cccc dddd", "30000", "10", "",
         [] { return Rows{"aaaabbbbcccc", "dddd"}; }},
        {"space ends a row only past the width", "ab cd ef", "30000", "3", " ",
         [] { return Rows{"ab cd ", "ef"}; }},
        {"width zero forces rows of 21", std::string(50, 'q'), "30000", "0", "",
         [] { return Rows{std::string(21, 'q'), std::string(21, 'q'), std::string(8, 'q')}; }},
        {"width -21 ends a row at every byte up to the line limit", std::string(30005, 'a'), "30000",
         "-21", "", [] { return rowsOf(30001, "a", ""); }},
        {"width -21 ends rows at dropped bytes too", "\x01" "b\x01", "30000", "-21", "",
         [] { return Rows{"", "b", "", ""}; }},
        {"max lines 0 stops after the first row", std::string(300, 'z'), "0", "80", "",
         [] { return Rows{std::string(101, 'z'), ""}; }},
        {"negative max lines stops after the first byte", "abc", "-1", "80", "",
         [] { return Rows{"a"}; }},
        {"negative max lines on an empty file", "", "-5", "80", "", [] { return Rows{""}; }},
        {"largest width never overflows", "a b c", "30000", "2147483647", " ",
         [] { return Rows{"a b c"}; }},
        {"smallest width never overflows", "ab", "30000", "-2147483648", "",
         [] { return Rows{"a", "b", ""}; }},
        {"hex settings", std::string(40, 'h'), "$1", "x0", "",
         [] { return Rows{std::string(21, 'h'), std::string(19, 'h')}; }},
    };
}

// Every case through a real file, with the default read size and with reads
// of exactly 1000 bytes, and through every scan path this processor runs.
TEST(ScanTest, EdgeCases)
{
    TempDir dir;
    for (const auto& c : scanCases()) {
        // The same file name is rewritten for each case, so nothing from an earlier case is left
        // behind.
        const std::string path = dir.write("input", c.bytes);
        // With 1000-byte reads, rows and vector blocks cross read boundaries at points that the
        // 256 KiB default never reaches for these small files.
        for (std::size_t readSize : {std::size_t{1000}, std::size_t{256 * 1024}}) {
            for (ScanPath scanPath : kScanPaths) {
                // Paths this processor cannot run are skipped rather than failed.
                if (!scanPathSupported(scanPath))
                    continue;
                RecordingSink sink;
                const ScanOutcome outcome = scanFile(path, readScanLimits(c.maxLines, c.width),
                                                     symbolsFor(c.symbols), sink, {readSize, scanPath});
                const Rows expected = c.expected();
                EXPECT_EQ(sink.rows, expected) << c.name << " / " << scanPathName(scanPath) << " / " << readSize;
                // rowsAppended must count every row the sink received, including the empty row
                // added after a line limit.
                EXPECT_EQ(outcome.rowsAppended, static_cast<std::int64_t>(expected.size())) << c.name;
            }
        }
    }
}

// Lengths around the 1000-byte block and the 64-byte vector block: every
// byte is examined once, and none past the end.
TEST(ScanTest, AwkwardLengthsAreExaminedExactlyOnce)
{
    TempDir dir;
    // One below, at and one above 64, 1000 and 262144 (256 KiB) bytes, plus 2000, which is two
    // whole 1000-byte reads.
    for (std::size_t length : {63u, 64u, 65u, 999u, 1000u, 1001u, 2000u, 262143u, 262144u, 262145u}) {
        const std::string bytes = digitsOfLength(length);
        const std::string path = dir.write("digits", bytes);
        for (std::size_t readSize : {std::size_t{1000}, std::size_t{256 * 1024}}) {
            RecordingSink sink;
            // An empty symbol set and a width of INT32_MAX leave nothing that ends a row, so the
            // whole file must come back as one row, byte for byte.
            scanFile(path, {30000, INT32_MAX}, {}, sink, {readSize, defaultScanPath()});
            EXPECT_EQ(sink.rows, Rows{bytes}) << length << " / " << readSize;
        }
    }
}

TEST(ScanTest, ShortReadsFromAPipeDoNotEndTheScan)
{
    const std::string bytes = repeat("word ", 400);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{999}}) {
        // Reads of 1, 7 and 999 bytes, none of which divides the 2000-byte text into whole rows.
        MemorySource source(bytes, chunk);
        RecordingSink sink;
        scanSource(source, {30000, 80}, CharFilter(symbolsFor(" ")), sink);
        // The whole source must be consumed, so a short read is not taken as the end of input.
        EXPECT_EQ(source.position(), bytes.size()) << chunk;
        EXPECT_EQ(sink.rows.size(), 24u) << chunk;  // 23 rows of 85, then 45
    }
}

TEST(ScanTest, LineLimitStopsReadingAndReportsIt)
{
    MemorySource source(std::string(5'000'000, 'a'));
    RecordingSink sink;
    // Width -21 ends a row at each byte, so a limit of 2 gives three rows of "a" and then the
    // empty closing row.
    const ScanOutcome outcome = scanSource(source, {2, -21}, CharFilter({}), sink);
    EXPECT_EQ(outcome.end, ScanEnd::LineLimit);
    EXPECT_EQ(outcome.rowsAppended, 4);
    EXPECT_EQ(sink.rows, (Rows{"a", "a", "a", ""}));
    // Reading stops soon after the limit instead of running through all five million bytes.
    EXPECT_LT(source.position(), 5'000'000u);
}

// Returns the message of a thrown Error, or "(no error)"; any other exception escapes and fails
// the test.
std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(ScanFailureTest, BadNumbersAreReportedAsTyped)
{
    struct Case {
        const char* maxLines;
        const char* width;
        const char* message;
    };
    // Surrounding spaces are rejected, not trimmed, and only the first bad value is reported.
    const Case cases[] = {
        {"30000", "abc", "'abc' is not a valid integer value"},
        {"", "80", "'' is not a valid integer value"},
        {"1x", "80 ", "'1x' is not a valid integer value"},  // the line limit is read first
        {"30000", " 80 ", "' 80 ' is not a valid integer value"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { readScanLimits(c.maxLines, c.width); }), c.message);
}

// A failed open throws before the sink is given anything, so the caller can
// tell it from a failed read.
TEST(ScanFailureTest, FilesThatCannotBeOpenedGiveTheSinkNothing)
{
    TempDir dir;
    const std::string file = dir.write("plain", "x");
    struct Case {
        std::string path;
        const char* message;
    };
    // A missing path and an empty path give "File not found", a path below a regular file or a
    // 300-character name gives "Invalid filename", and a directory gives "File access denied".
    const Case cases[] = {
        {(dir.path() / "missing").string(), "File not found"},
        {"", "File not found"},
        {file + "/below-a-file", "Invalid filename"},
        {(dir.path() / std::string(300, 'n')).string(), "Invalid filename"},
        {dir.path().string(), "File access denied"},
        {"/", "File access denied"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { FileSource::open(c.path); }), c.message) << c.path;
        RecordingSink sink;
        // scanFile must throw the same message as FileSource::open and must not have appended a
        // row.
        EXPECT_EQ(errorOf([&] { scanFile(c.path, {30000, 80}, {}, sink); }), c.message) << c.path;
        EXPECT_TRUE(sink.rows.empty());
    }
}

// The first read hands back 250 'r' bytes and every later read throws the I/O error for EIO; the
// flag lets the scan read from this source on another thread.
class FailingSource : public ByteSource {
public:
    explicit FailingSource(bool readsOnAnyThread = false) : readsOnAnyThread_(readsOnAnyThread) {}
    bool readsOnAnyThread() const override { return readsOnAnyThread_; }
    std::size_t read(char* buffer, std::size_t capacity) override
    {
        // The post-increment lets only the call that sees 0 through.
        if (calls_++ > 0)
            throw Error(messages::ioMessage(EIO));
        const std::string bytes = std::string(250, 'r');
        const std::size_t n = std::min(capacity, bytes.size());
        std::copy_n(bytes.data(), n, buffer);
        return n;
    }

private:
    bool readsOnAnyThread_;
    int calls_ = 0;
};

// Read on the scan's thread or ahead on another, an error arrives after the
// rows of every byte read before it.
TEST(ScanFailureTest, ReadErrorKeepsRowsSoFarCounted)
{
    for (const bool ahead : {false, true}) {
        FailingSource source(ahead);
        RecordingSink sink;
        EXPECT_EQ(errorOf([&] { scanSource(source, {30000, 80}, CharFilter({}), sink); }), "I/O error 5") << ahead;
        // At width 80 the 250 bytes make two finished rows of 101 (202 bytes); the 48 bytes still
        // being gathered are not appended when the error arrives.
        EXPECT_EQ(sink.rows, Rows(2, std::string(101, 'r'))) << ahead;
    }
}

// Accepts capacity rows, then throws the "Unable to insert a line" error on the next append.
class FullSink : public RowSink {
public:
    explicit FullSink(std::size_t capacity) : capacity_(capacity) {}
    void appendRow(std::string_view row, std::uint64_t /*offset*/) override
    {
        if (rows.size() == capacity_)
            throw Error(std::string(messages::kUnableToInsertLine));
        rows.emplace_back(row);
    }
    Rows rows;

private:
    std::size_t capacity_;
};

TEST(ScanFailureTest, FullListStopsWithRowsSoFarCounted)
{
    MemorySource source(std::string(1000, 'f'));
    FullSink sink(3);
    // Width 0 makes rows of 21 bytes, so the fourth of the roughly 48 rows hits the limit, and the
    // sink's message passes out of scanSource unchanged.
    EXPECT_EQ(errorOf([&] { scanSource(source, {30000, 0}, CharFilter({}), sink); }), "Unable to insert a line");
    EXPECT_EQ(sink.rows.size(), 3u);
}

// The row being gathered counts against the store's budget as it grows: a
// row that could never be stored ends the scan before it takes the memory.
TEST(ScanFailureTest, RowOutgrowingTheStoreBudgetStopsTheScan)
{
    RowStore store;
    // A budget of 1 MiB (1048576 bytes) less the 600000-byte row leaves 448576 bytes, while the 4
    // MiB single row would need far more.
    store.setByteBudget(1 << 20);
    store.append(std::string(600'000, 'a'), 0);  // a row appended before, which the budget counts
    MemorySource source(std::string(4 << 20, 'b'));
    RowStoreSink sink(store);
    EXPECT_EQ(errorOf([&] { scanSource(source, {30000, INT32_MAX}, CharFilter({}), sink); }),
              "Unable to insert a line");
    ASSERT_EQ(store.rowCount(), 1);
    EXPECT_EQ(store.row(0).size(), 600'000u);
    // The scan stops before even 1 MiB of the 4 MiB source is read, and the store keeps only the
    // earlier row.
    EXPECT_LT(source.position(), 1u << 20);
}

// What the sink is asked to approve for the row being gathered.
class BufferWatchingSink : public testing::RecordingPartsSink {
public:
    // inParts decides whether the sink asks for rows in parts; largest keeps the biggest row
    // buffer it was asked to approve.
    explicit BufferWatchingSink(bool inParts) : inParts_(inParts) {}
    bool takesRowParts() const override { return inParts_; }
    void approveRowBuffer(std::uint64_t bytes) override { largest = std::max(largest, bytes); }
    std::uint64_t largest = 0;

private:
    bool inParts_;
};

TEST(ScanTest, RowsTakenInPartsKeepTheRowBufferSmall)
{
    // 8 MiB of digits with no width limit and no ticked symbols give a single 8 MiB row.
    const std::string digits = digitsOfLength(8 << 20);
    BufferWatchingSink inParts(true);
    BufferWatchingSink whole(false);
    for (BufferWatchingSink* sink : {&inParts, &whole}) {
        MemorySource source(digits);
        const ScanOutcome outcome = scanSource(source, {30000, INT32_MAX}, CharFilter({}), *sink);
        EXPECT_EQ(outcome.rowsAppended, 1);
        EXPECT_TRUE(sink->rows == Rows{digits});
    }
    // Taken in parts, the buffer never needs more than 128 KiB and the row arrives in at least 32
    // parts; taken whole, the full 8 MiB must be approved and no parts are sent.
    EXPECT_LE(inParts.largest, 128u << 10);
    EXPECT_GE(inParts.parts, 32u);
    EXPECT_GE(whole.largest, 8u << 20);
    EXPECT_EQ(whole.parts, 0u);
}

TEST(ScanSpecialFilesTest, FifoWithoutWriterAndDevNullEndAtOnce)
{
    TempDir dir;
    const std::string fifo = (dir.path() / "fifo").string();
    // The named pipe has no writer, so a read sees end of input at once.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/null")}) {
        RecordingSink sink;
        // Both the writerless pipe and /dev/null must end at once with the one empty row.
        EXPECT_EQ(scanFile(path, {30000, 80}, {}, sink).rowsAppended, 1);
        EXPECT_EQ(sink.rows, Rows{""}) << path;
    }
}

// Refuses at the first keepGoing call and keeps the progress it was shown.
class CancellingSink : public RecordingSink {
public:
    bool keepGoing(const ScanProgress& progress) override
    {
        lastProgress = progress;
        return false;
    }
    ScanProgress lastProgress;
};

TEST(ScanCancelTest, CancelKeepsTheRowBeingGatheredAsTheLastRow)
{
    // The whole 150-byte text arrives in one read, before the first keepGoing check.
    MemorySource source(std::string(150, 'c'), 150);
    CancellingSink sink;
    const ScanOutcome outcome = scanSource(source, {30000, 80}, CharFilter({}), sink);
    EXPECT_EQ(outcome.end, ScanEnd::Cancelled);
    // The finished 101-byte row is followed by the 49 bytes still being gathered, and the progress
    // counts 150 bytes and only the one finished row.
    EXPECT_EQ(sink.rows, (Rows{std::string(101, 'c'), std::string(49, 'c')}));
    EXPECT_EQ(outcome.rowsAppended, 2);
    EXPECT_EQ(sink.lastProgress.bytesRead, 150u);
    EXPECT_EQ(sink.lastProgress.itemsFound, 1);
}

class CancelAfterCallsSink : public RecordingSink {
public:
    // Answers true on the first two calls and false on the third.
    bool keepGoing(const ScanProgress&) override { return ++calls < 3; }
    int calls = 0;
};

TEST(ScanCancelTest, SilentPipeWithAWriterCanBeCancelled)
{
    TempDir dir;
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The read end is opened first, so the open for writing below finds a reader and does not
    // block.
    auto source = FileSource::open(fifo);
    const int writer = ::open(fifo.c_str(), O_WRONLY);  // connected, never writes
    ASSERT_GE(writer, 0);
    CancelAfterCallsSink sink;
    // No byte ever arrives, so only the third keepGoing answer can end the scan.
    EXPECT_EQ(scanSource(*source, {30000, 80}, CharFilter({}), sink).end, ScanEnd::Cancelled);
    EXPECT_EQ(sink.rows, Rows{""});
    EXPECT_EQ(sink.calls, 3);
    ::close(writer);
}

// A regular file is read ahead on a second thread; the rows, their offsets
// and where a line limit or a cancel stops must not change with it.
class StopAfterSink : public RecordingSink {
public:
    // Answers true the given number of times and then false; 7 lets seven checks pass and cancels
    // at the eighth.
    explicit StopAfterSink(int answers) : answers_(answers) {}
    bool keepGoing(const ScanProgress&) override { return answers_-- > 0; }

private:
    int answers_;
};

TEST(ScanTest, ReadingAheadChangesNothing)
{
    testing::TempDir dir;
    std::string bytes;
    // A fixed linear congruential sequence makes the same 3,000,000 bytes on every run.
    std::uint32_t state = 20261216;
    for (int i = 0; i < 3'000'000; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top 8 bits choose the byte: 0 to 89 a letter, 90 to 119 a space, and 120 to 255 the
        // value itself, so kept text is mixed with dropped bytes.
        const std::uint32_t pick = state >> 24;
        bytes += pick < 90 ? static_cast<char>('a' + pick % 26) : pick < 120 ? ' ' : static_cast<char>(pick);
    }
    const std::string big = dir.write("big.bin", bytes);
    const std::string small = dir.write("small.bin", bytes.substr(0, 20'000));
    // Zeros scan faster than they are read, so the reads come back to the
    // scan's thread after the first blocks: the blocks read ahead must still
    // come first, in order.
    std::string zeros(8 << 20, '\0');
    // "text in here" every 1 MiB from offset 4096 puts eight short islands of text in 8 MiB of
    // zeros.
    for (std::size_t at = 4096; at < zeros.size(); at += 1 << 20)
        zeros.replace(at, 12, "text in here");
    const std::string mostlyZeros = dir.write("zeros.bin", zeros);
    struct Case {
        const char* name;
        // Refers to the local file paths above, which live until the end of the test.
        const std::string& path;
        std::size_t readSize;
        ScanLimits limits;
        int cancelAfter;  // keepGoing answers before a cancel; -1: never
    };
    const Case cases[] = {
        {"one-byte reads", small, 1, {30000, 80}, -1},
        {"odd reads", big, 4097, {2147483647, 80}, -1},
        {"default reads", big, 256 * 1024, {2147483647, 80}, -1},
        {"one row a byte", big, 256 * 1024, {2147483647, -21}, -1},
        {"line limit mid-file", big, 65536, {5000, 40}, -1},
        {"cancel mid-file", big, 65536, {2147483647, 80}, 7},
        {"mostly zeros", mostlyZeros, 16384, {2147483647, 80}, -1},
        {"mostly zeros, cancelled", mostlyZeros, 16384, {2147483647, 80}, 100},
    };
    for (const Case& c : cases) {
        ScanOptions options;
        options.readSize = c.readSize;
        // Each run opens the file afresh; readAhead is set on the shared options before every run,
        // so one run's setting never carries over.
        const auto scan = [&](bool ahead, StopAfterSink& sink) {
            options.readAhead = ahead;
            const auto source = FileSource::open(c.path);
            return scanSource(*source, c.limits, CharFilter({}), sink, options);
        };
        // INT32_MAX stands for never cancelling, since the answers run out only after that many
        // checks.
        StopAfterSink onThread(c.cancelAfter < 0 ? INT32_MAX : c.cancelAfter);
        StopAfterSink ahead(c.cancelAfter < 0 ? INT32_MAX : c.cancelAfter);
        // The run on the scan's own thread is the reference the read-ahead run must match.
        const ScanOutcome expected = scan(false, onThread);
        const ScanOutcome got = scan(true, ahead);
        EXPECT_EQ(got.end, expected.end) << c.name;
        EXPECT_EQ(got.rowsAppended, expected.rowsAppended) << c.name;
        EXPECT_EQ(ahead.rows, onThread.rows) << c.name;
        EXPECT_EQ(ahead.offsets, onThread.offsets) << c.name;
    }

    // Taken in amounts of its own (as looking inside compressed data does),
    // a file read ahead gives back its bytes exactly.
    for (const std::size_t block : {std::size_t{1}, std::size_t{4097}, std::size_t{256 * 1024}}) {
        const auto file = FileSource::open(block == 1 ? small : big);
        // The block size is the reader's own read size, while the loop below takes 1000 bytes at a
        // time, so the two never line up.
        ReadAheadSource ahead(*file, block);
        std::string got;
        std::vector<char> buffer(1000);
        // A read returning 0 marks the end of the file.
        for (std::size_t n; (n = ahead.read(buffer.data(), buffer.size())) != 0;)
            got.append(buffer.data(), n);
        EXPECT_EQ(got, block == 1 ? bytes.substr(0, 20'000) : bytes) << block;
    }

    // The strings mode reads through the same reader.
    struct Strings : StringSink {
        std::vector<std::pair<std::uint64_t, std::string>> strings;
        // The found text is copied into a std::string so it outlives the call.
        void found(const FoundString& s) override { strings.emplace_back(s.offset, std::string(s.text)); }
    };
    for (const std::size_t readSize : {std::size_t{4097}, std::size_t{256 * 1024}}) {
        StringsOptions options;
        // Both UTF-16 byte orders are enabled so the strings mode looks for text in more forms.
        options.utf16le = options.utf16be = true;
        ScanOptions tuning;
        tuning.readSize = readSize;
        Strings onThread;
        Strings ahead;
        for (Strings* sink : {&onThread, &ahead}) {
            tuning.readAhead = sink == &ahead;
            const auto source = FileSource::open(big);
            scanStrings(*source, options, *sink, tuning);
        }
        // Requiring more than 1000 strings keeps the comparison from passing on two empty lists.
        EXPECT_GT(onThread.strings.size(), 1000u);
        EXPECT_EQ(ahead.strings, onThread.strings) << readSize;
    }
}

}  // namespace
}  // namespace quarrow

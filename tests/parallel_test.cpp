// Every core: the ordered output against the order one thread writes in,
// and pages against one scan of the whole file, on every encoding and
// character set, at page sizes from one byte up, over runs that cross page
// edges, long runs in pieces, and files with no, one and many strings.
#include "parallel/job_runner.h"
#include "parallel/page_cuts.h"
#include "parallel/strings_pages.h"
#include "strings/strings_scan.h"
#include "support/temp_file.h"
#include "support/utf16_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quarrow {
namespace {

using testing::le;
using testing::be;

// Every string exactly as it arrives: offset, encoding, text, whether it
// continues; a scan's whole report as one text.
class ReportSink final : public StringSink {
public:
    void found(const FoundString& s) override
    {
        report += std::to_string(s.offset);
        report += stringEncodingName(s.encoding);
        report += s.continues ? '+' : ':';
        report.append(s.text);
        report += '\n';
    }
    std::string report;
};

// Standard output and standard error as one thread would have written them.
class RecordingDestination final : public OutputDestination {
public:
    void write(OutputChannel channel, std::string_view bytes) override
    {
        (channel == OutputChannel::Out ? out : err).append(bytes);
        both.append(bytes);
    }
    std::string out, err, both;
};

// Job i writes its number in a few chunks to both streams, pausing a little
// at random, so later jobs often finish first.
class CountingJobs final : public JobSource {
public:
    explicit CountingJobs(int count) : count_(count) {}
    std::unique_ptr<Job> next() override
    {
        if (next_ >= count_)
            return nullptr;
        return std::make_unique<Numbered>(next_++);
    }
    static std::string expected(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += Numbered::text(i);
        return text;
    }

private:
    class Numbered final : public Job {
    public:
        explicit Numbered(int number) : number_(number) {}
        static std::string text(int number)
        {
            const std::string n = std::to_string(number);
            return "out " + n + "\n" + "err " + n + "\n" + std::string(static_cast<std::size_t>(number % 50), 'x') +
                   "\n";
        }
        void run(JobOutput& out) override
        {
            std::minstd_rand rng(static_cast<unsigned>(number_));
            const std::string all = text(number_);
            const std::size_t firstLine = all.find('\n') + 1;
            const std::size_t secondLine = all.find('\n', firstLine) + 1;
            if (rng() % 3 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % 300));
            out.out(std::string_view(all).substr(0, firstLine));
            out.err(std::string_view(all).substr(firstLine, secondLine - firstLine));
            out.out(std::string_view(all).substr(secondLine));
        }

    private:
        int number_;
    };

    int count_;
    int next_ = 0;
};

TEST(OrderedOutputTest, JobsWriteInTheirOrderWhateverTheWorkersAndBudget)
{
    constexpr int kJobs = 300;
    const std::string expected = CountingJobs::expected(kJobs);
    for (unsigned workers : {1u, 2u, 7u}) {
        for (std::size_t budget : {std::size_t{0}, std::size_t{10}, std::size_t{1} << 20}) {
            SCOPED_TRACE("workers " + std::to_string(workers) + ", budget " + std::to_string(budget));
            CountingJobs jobs(kJobs);
            RecordingDestination destination;
            runJobs(jobs, destination, {workers, budget, 4});
            EXPECT_EQ(destination.both, expected);
        }
    }
}

class FailingJobs final : public JobSource {
public:
    std::unique_ptr<Job> next() override
    {
        if (next_ >= 100)
            return nullptr;
        return std::make_unique<Failing>(next_++);
    }

private:
    class Failing final : public Job {
    public:
        explicit Failing(int number) : number_(number) {}
        void run(JobOutput& out) override
        {
            if (number_ == 40)
                throw std::runtime_error("job 40 failed");
            out.out("x");
        }

    private:
        int number_;
    };
    int next_ = 0;
};

TEST(OrderedOutputTest, AFailingJobStopsTheRunAndIsThrownOnce)
{
    for (unsigned workers : {1u, 3u}) {
        FailingJobs jobs;
        RecordingDestination destination;
        EXPECT_THROW(runJobs(jobs, destination, {workers, 1 << 20, 8}), std::runtime_error);
        // Nothing after the failing job reaches the output.
        EXPECT_LE(destination.out.size(), 40u);
        EXPECT_EQ(destination.out, std::string(destination.out.size(), 'x'));
    }
}

// Job 37 is interrupted: the output is jobs 0 to 37, however far the others got.
class InterruptedJobs final : public JobSource {
public:
    std::unique_ptr<Job> next() override
    {
        if (next_ >= 100)
            return nullptr;
        return std::make_unique<Part>(next_++);
    }

private:
    class Part final : public Job {
    public:
        explicit Part(int number) : number_(number) {}
        void run(JobOutput& out) override
        {
            if (number_ == 37) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                out.out("37 cut short\n");
                out.endHere();
                return;
            }
            out.out(std::to_string(number_) + "\n");
        }

    private:
        int number_;
    };
    int next_ = 0;
};

TEST(OrderedOutputTest, AnInterruptedJobEndsTheOutputWithItself)
{
    std::string expected;
    for (int i = 0; i < 37; ++i)
        expected += std::to_string(i) + "\n";
    expected += "37 cut short\n";
    for (unsigned workers : {1u, 2u, 7u}) {
        InterruptedJobs jobs;
        RecordingDestination destination;
        runJobs(jobs, destination, {workers, 1 << 20, 16});
        EXPECT_EQ(destination.out, expected);
    }
}

// A file holding `bytes` for the page functions, which read by descriptor.
class BytesFile {
public:
    explicit BytesFile(const std::string& bytes)
    {
        const auto path = dir_.path() / "input";
        std::ofstream(path, std::ios::binary) << bytes;
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~BytesFile() { ::close(fd_); }
    int fd() const { return fd_; }

private:
    testing::TempDir dir_;
    int fd_ = -1;
};

std::string randomBytes(std::size_t size, unsigned seed, int textPercent)
{
    std::mt19937 rng(seed);
    std::string out;
    while (out.size() < size) {
        const auto kind = rng() % 100;
        if (kind < static_cast<unsigned long>(textPercent)) {
            // A word of text, sometimes in UTF-16 of either order, sometimes
            // at an odd offset.
            std::string word;
            for (auto n = 1 + rng() % 12; n > 0; --n)
                word += static_cast<char>('a' + rng() % 26);
            const auto form = rng() % 4;
            out += form == 0 ? le(word) : form == 1 ? be(word) : word;
            if (rng() % 2)
                out += '\0';
        } else {
            out += static_cast<char>(rng());
        }
    }
    out.resize(size);
    return out;
}

struct PageInput {
    const char* name;
    std::string bytes;
};

std::vector<PageInput> pageInputs()
{
    std::vector<PageInput> inputs;
    inputs.push_back({"empty", ""});
    inputs.push_back({"one byte", "A"});
    inputs.push_back({"no strings", std::string(3000, '\x01')});
    inputs.push_back({"one string", std::string(1500, '\xff') + "Hello, pages" + std::string(1500, '\0')});
    inputs.push_back({"random bytes", randomBytes(3000, 1, 0)});
    inputs.push_back({"words and utf-16", randomBytes(3000, 2, 60)});
    inputs.push_back({"text only", randomBytes(2000, 3, 100)});
    // UTF-16 text in both orders at both alignments, runs longer than the
    // small pages.
    std::string utf16 = "\x01" + le(std::string(700, 'L')) + "\x02\x03" + be(std::string(650, 'B')) + "\x04";
    utf16 += le("a short one") + "\x05" + le(std::string(300, 'q'));
    inputs.push_back({"long utf-16 runs", utf16});
    // UTF-32 of both orders at odd offsets, high bytes and UTF-8 text, whole
    // and cut off, and the whitespace -w takes.
    std::string wide = "\x01";
    for (char c : std::string(300, 'W'))
        wide += std::string(1, c) + std::string(3, '\0');
    wide += "\x02\x03";
    for (char c : std::string("a big-endian run of text"))
        wide += std::string(3, '\0') + std::string(1, c);
    inputs.push_back({"utf-32 runs", wide + "\x04" + wide.substr(1)});
    std::string utf8;
    for (int i = 0; i < 40; ++i)
        utf8 += "caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80 na\xc3\xafve\x01\xc3\x02\xe2\x82\n\r\x0b\f\xff\xfe words\x80";
    inputs.push_back({"utf-8 and high bytes", utf8});
    return inputs;
}

struct Mode {
    const char* name;
    StringsOptions options;
};

std::vector<Mode> modes()
{
    std::vector<Mode> out;
    const auto add = [&](const char* name, bool s, bool l, bool b, bool printable, int minLength) {
        StringsOptions o;
        o.single = s;
        o.utf16le = l;
        o.utf16be = b;
        o.printable = printable;
        o.minLength = minLength;
        o.symbols.set(0);  // space
        o.symbols.set(1);  // full stop
        out.push_back({name, o});
    };
    add("s printable", true, false, false, true, 4);
    add("s window set n1", true, false, false, false, 1);
    add("l printable", false, true, false, true, 4);
    add("b printable n1", false, false, true, true, 1);
    add("all printable", true, true, true, true, 4);
    add("all window set n2", true, true, true, false, 2);
    add("l and b n8", false, true, true, true, 8);
    // GNU strings' -e S, -e L, -e B, -w and -U.
    const auto adjust = [&](const char* name, auto change) {
        Mode mode{name, out.front().options};
        change(mode.options);
        out.push_back(mode);
    };
    adjust("eight-bit", [](StringsOptions& o) { o.single = false; o.eightBit = true; });
    adjust("eight-bit and utf-16 n1", [](StringsOptions& o) {
        o.single = false;
        o.eightBit = o.utf16le = o.utf16be = true;
        o.minLength = 1;
    });
    adjust("utf-32 le", [](StringsOptions& o) { o.single = false; o.utf32le = true; });
    adjust("utf-32 be n1", [](StringsOptions& o) { o.single = false; o.utf32be = true; o.minLength = 1; });
    adjust("utf-32 both and single", [](StringsOptions& o) { o.utf32le = o.utf32be = true; });
    adjust("all whitespace", [](StringsOptions& o) { o.allWhitespace = true; });
    adjust("all whitespace utf-16", [](StringsOptions& o) { o.allWhitespace = o.utf16le = o.utf16be = true; });
    adjust("utf-8 text", [](StringsOptions& o) { o.utf8 = StringsOptions::Utf8Sequences::Text; });
    adjust("utf-8 breaks n1", [](StringsOptions& o) {
        o.utf8 = StringsOptions::Utf8Sequences::Breaks;
        o.minLength = 1;
    });
    adjust("utf-8 text eight-bit -w", [](StringsOptions& o) {
        o.single = false;
        o.eightBit = o.allWhitespace = true;
        o.utf8 = StringsOptions::Utf8Sequences::Text;
    });
    return out;
}

std::string pagedReport(int fd, std::uint64_t size, const StringsOptions& options, std::uint64_t pageSize)
{
    const StringsCutRule rule(options);
    const FileSpan whole{0, size};
    ReportSink sink;
    ScanOptions tuning;
    tuning.readSize = static_cast<std::size_t>(std::clamp<std::uint64_t>(pageSize, 64, 1 << 16));
    tuning.readAhead = false;
    std::uint64_t covered = 0;
    PagedSpan pages(fd, whole, pageSize, rule);
    for (std::uint64_t page = 0; page < pages.count(); ++page) {
        if (const auto span = pages.page(page)) {
            // The pages cover the file without a gap or an overlap.
            EXPECT_EQ(span->begin, covered);
            covered = span->end;
            scanStringsSpan(fd, *span, options, sink, tuning);
        }
    }
    EXPECT_EQ(covered, size);
    return sink.report;
}

TEST(PagesTest, PagesScannedApartGiveTheScanOfTheWholeFile)
{
    for (const PageInput& input : pageInputs()) {
        const BytesFile file(input.bytes);
        for (const Mode& mode : modes()) {
            ReportSink whole;
            scanStrings(input.bytes, mode.options, whole);
            for (std::uint64_t pageSize : {1u, 3u, 7u, 64u, 1000u, 1u << 20}) {
                SCOPED_TRACE(std::string(input.name) + ", " + mode.name + ", pages of " + std::to_string(pageSize));
                EXPECT_EQ(pagedReport(file.fd(), input.bytes.size(), mode.options, pageSize), whole.report);
            }
        }
    }
}

// Runs longer than the pieces a long run comes in: 1 Mi characters with one
// encoding, 64 Ki with several, where the pieces stand alone; pages far
// smaller than the runs, cut in the gaps between them.
TEST(PagesTest, LongRunsKeepTheirPiecesAcrossPages)
{
    std::string bytes = "\x01";
    bytes += std::string((1u << 20) + 5000, 'A');
    bytes += "\x02";
    bytes += le(std::string((1u << 16) * 2 + 77, 'W'));
    bytes += "\x03\x03";
    bytes += be(std::string((1u << 16) + 3, 'V'));
    bytes += "\x04 tail words here";
    const BytesFile file(bytes);
    for (const Mode& mode : modes()) {
        ReportSink whole;
        scanStrings(bytes, mode.options, whole);
        for (std::uint64_t pageSize : {4096u, 300000u}) {
            SCOPED_TRACE(std::string(mode.name) + ", pages of " + std::to_string(pageSize));
            EXPECT_EQ(pagedReport(file.fd(), bytes.size(), mode.options, pageSize), whole.report);
        }
    }
}

TEST(PagesTest, CutsFallOnlyWhereNoRunOfAWantedEncodingGoesOn)
{
    StringsOptions single;
    single.printable = true;
    const StringsCutRule singleRule(single);
    const auto cutIn = [](const CutRule& rule, std::string_view bytes, std::size_t at) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data()) + at;
        return rule.cutAt(p, std::min<std::size_t>(at, rule.reach()), std::min(bytes.size() - at, std::size_t{2}));
    };
    EXPECT_FALSE(cutIn(singleRule, "ab", 1));
    EXPECT_TRUE(cutIn(singleRule, "a\n", 1));
    EXPECT_TRUE(cutIn(singleRule, "\na", 1));

    StringsOptions utf16 = single;
    utf16.single = false;
    utf16.utf16le = true;
    const StringsCutRule leRule(utf16);
    // "a\0b\0": between the units is no cut, nor inside one.
    EXPECT_FALSE(cutIn(leRule, std::string("a\0b\0", 4), 2));
    EXPECT_FALSE(cutIn(leRule, std::string("a\0b\0", 4), 1));
    EXPECT_TRUE(cutIn(leRule, std::string("a\0\n\0", 4), 2));
}

}  // namespace
}  // namespace quarrow

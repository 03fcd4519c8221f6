// quarrow-scan end to end: the built program run as a child process.
#include "base/char_filter.h"
#include "decode/stream_decoder.h"
#include "decode/stream_format.h"
#include "rows/scan.h"
#include "support/recording_sink.h"
#include "support/run_program.h"
#include "support/xz_zstd_bzip2_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarrow {
namespace {

using testing::ChildEnd;
using testing::ChildProcess;
using testing::readWholeFile;
using testing::TempDir;

// The built program's path, started here directly through ChildProcess by the signal tests, while
// every other test starts it through runQuarrowScan.
const std::string& kProgram = testing::kQuarrowScan;
using Ran = testing::ProgramRun;

// Fixture giving each test a temporary directory and a run helper. addressSpaceLimit is shared
// fixture state that run reads on each call, so a limit set once holds for every later run in the
// same test until it is changed.
class CliTest : public ::testing::Test {
protected:
    // Holds in.bin, which run rewrites on each call, and the other files a test writes.
    TempDir dir;
    // smallestAddressSpace leaves this at the last limit it tried, so a test sets or resets it
    // before its own runs.
    rlim_t addressSpaceLimit = 0;  // for the runs below; 0: none

    // Runs quarrow-scan; "@in" in args stands for `input`'s path.
    Ran run(std::vector<std::string> args, const std::string& input = {}, int stdinFd = -1)
    {
        // The input is written even when no argument names it, so in.bin always holds the current
        // call's bytes; an empty input gives an empty file.
        const std::string inPath = dir.write("in.bin", input);
        // Only arguments equal to "@in" as a whole are replaced; "@in/x" in FailuresTable passes
        // through unchanged and that test resolves it itself.
        for (std::string& a : args) {
            if (a == "@in")
                a = inPath;
        }
        // A stdinFd of -1 hands the child no descriptor of ours; the limit is read from the
        // fixture at call time.
        return testing::runQuarrowScan(args, {.stdinFd = stdinFd, .addressSpaceLimit = addressSpaceLimit});
    }

    // The smallest address space, to the MiB, in which the program scans a
    // short input: its libraries and buffers, whatever they come to.
    // Limits under which a run ended by a signal (an abort) are kept in
    // `killedAt`.
    rlim_t smallestAddressSpace(const std::vector<std::string>& args = {"@in"})
    {
        // Tries 1 MiB steps from 8 MiB up to 512 MiB, at most 505 runs; a program that needs 37.4
        // MiB first succeeds at 38 MiB, which is returned.
        for (rlim_t limit = 8 << 20; limit <= rlim_t{512} << 20; limit += 1 << 20) {
            addressSpaceLimit = limit;
            const Ran ran = run(args, "Hello world");
            // A signal end is recorded without stopping the search, since a larger limit may still
            // let the run succeed.
            if (ran.end.signal != 0)
                killedAt.push_back(limit);
            // Only the first limit with exit code 0 counts; a failing exit without a signal just
            // moves on to the next step.
            if (ran.end.exitCode == 0)
                return limit;
        }
        // 0 when no limit up to 512 MiB let the short scan succeed; callers assert it is nonzero.
        return 0;
    }
    // Appended to across calls and never cleared here; WhatWasFoundBeforeMemoryRanOutIsWritten
    // clears it before each search.
    std::vector<rlim_t> killedAt;
};

// Rows of the engine itself, joined as quarrow-scan prints them; with a
// printf conversion ("lu", "lo" or "lx"), each after its offset as
// `strings -t` lays it out.
std::string engineOutput(const std::string& path, const char* maxLines, const char* width,
                         const char* offsetConversion = nullptr)
{
    // The sink fills rows and offsets as parallel vectors, read below with the same index.
    testing::RecordingSink sink;
    // The limits are parsed from the same strings the command line receives, and an empty
    // SymbolSet matches a run without -s.
    scanFile(path, readScanLimits(maxLines, width), SymbolSet(), sink);
    std::string out;
    for (std::size_t i = 0; i < sink.rows.size(); ++i) {
        if (offsetConversion) {
            char column[32];
            // Builds "%7lu ", "%7lo " or "%7lx ": right-aligned in seven columns, then a space.
            // Offset 14 gives "     14 " in decimal and "      e " in hex; a wider offset such as
            // 305419896 simply takes more columns.
            const std::string format = std::string("%7") + offsetConversion + " ";
            // The cast to unsigned long matches the l length modifier in each conversion.
            std::snprintf(column, sizeof column, format.c_str(), static_cast<unsigned long>(sink.offsets[i]));
            out += column;
        }
        // Rows are joined with "\n" only, so this helper is compared only with runs made without
        // --crlf.
        out += sink.rows[i] + "\n";
    }
    return out;
}

// Fixed seed 7 gives the same bytes every run, so a failure repeats. The chunks are runs of up to
// 499 NUL bytes, a sentence of text, or 200 arbitrary bytes.
std::string mixedBytes(std::size_t length)
{
    std::mt19937_64 rng(7);
    std::string out;
    while (out.size() < length) {
        // Each test draws a fresh number, so about a third of the chunks are NULs, a third text
        // (2/3 × 1/2) and a third arbitrary bytes.
        if (rng() % 3 == 0)
            out.append(rng() % 500, '\0');
        else if (rng() % 2 == 0)
            out += "some words, with punctuation. ";
        else
            for (int i = 0; i < 200; ++i)
                out.push_back(static_cast<char>(rng()));
    }
    // The last chunk usually overshoots; the result is cut to exactly length.
    out.resize(length);
    return out;
}

// By default the comma, period and spaces are dropped, which gives the "Helloworldfoobar" row the
// tables expect.
constexpr const char* kHello = "Hello, world. foo bar";

// One case of OptionsTable: the arguments and the exact exit code, standard output and standard
// error expected on kHello.
struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string err;  // the whole of standard error, or its first line for usage errors
};

// Usage errors end with exit 2 and nothing on standard output; a missing second file ends with 1
// after the first file's rows.
TEST_F(CliTest, OptionsTable)
{
    // Follows the first line of most usage errors; the invalid integer messages stand alone
    // without it.
    const std::string usageHint = "Try 'quarrow-scan --help'.\n";
    // The offsets follow kHello's positions: H is at 0, the comma at 5 is dropped, the space at 6
    // is kept, w is at 7, the period at 12 is dropped and f is at 14. So decimal shows 0, 7, 14,
    // hex shows e and octal shows 16 for the same 14. With -m 0, the empty last row starts at 7.
    const std::vector<OptionCase> cases = {
        {"defaults", {"@in"}, 0, "Helloworldfoobar\n", ""},
        {"symbols short", {"-s", " .", "@in"}, 0, "Hello world. foo bar\n", ""},
        {"symbols long with equals", {"--symbols= .", "@in"}, 0, "Hello world. foo bar\n", ""},
        {"symbols add up", {"-s", " ", "-s.", "@in"}, 0, "Hello world. foo bar\n", ""},
        {"width attached", {"-w5", "-s", " ", "@in"}, 0, "Hello \nworld \nfoo bar\n", ""},
        {"width long, value apart", {"--width", "5", "-s", " ", "@in"}, 0, "Hello \nworld \nfoo bar\n", ""},
        {"width in hex", {"--width=$5", "-s", " ", "@in"}, 0, "Hello \nworld \nfoo bar\n", ""},
        {"max lines 0", {"-m", "0", "-w5", "-s", " ", "@in"}, 0, "Hello \n\n", ""},
        {"negative max lines stops after one byte", {"-m", "-1", "@in"}, 0, "H\n", ""},
        {"crlf", {"--crlf", "-w5", "@in"}, 0, "Helloworld\r\nfoobar\r\n", ""},
        {"double dash ends options", {"--", "@in"}, 0, "Helloworldfoobar\n", ""},
        {"offsets in decimal", {"-t", "d", "-w5", "-s", " ", "@in"}, 0,
         "      0 Hello \n      7 world \n     14 foo bar\n", ""},
        {"offsets in hex, with crlf", {"--radix=x", "--crlf", "-w5", "@in"}, 0,
         "      0 Helloworld\r\n      e foobar\r\n", ""},
        {"offsets in octal, attached", {"-to", "-w5", "@in"}, 0, "      0 Helloworld\n     16 foobar\n", ""},
        {"offset of the empty last row after the line limit", {"-td", "-m", "0", "-w5", "-s", " ", "@in"}, 0,
         "      0 Hello \n      7 \n", ""},
        {"bad radix", {"-t", "q", "@in"}, 2, "", "quarrow-scan: 'q' is not a radix: d, o or x\n" + usageHint},
        {"radix missing", {"@in", "--radix"}, 2, "", "quarrow-scan: option '--radix' needs a value\n" + usageHint},
        {"bad width", {"-w", "abc", "@in"}, 2, "", "quarrow-scan: 'abc' is not a valid integer value\n"},
        {"max lines read before width", {"-m", "1y", "-w", "abc", "@in"}, 2, "",
         "quarrow-scan: '1y' is not a valid integer value\n"},
        {"trailing space", {"--width=80 ", "@in"}, 2, "", "quarrow-scan: '80 ' is not a valid integer value\n"},
        {"empty number", {"--max-lines=", "@in"}, 2, "", "quarrow-scan: '' is not a valid integer value\n"},
        {"bad number before missing file", {"-w", "abc", "/nonexistent/x"}, 2, "",
         "quarrow-scan: 'abc' is not a valid integer value\n"},
        {"symbol not among the 32", {"-s", " ,", "@in"}, 2, "",
         "quarrow-scan: ',' is not one of the symbols that can be kept\n" + usageHint},
        {"unknown long option", {"--bogus", "@in"}, 2, "", "quarrow-scan: unknown option '--bogus'\n" + usageHint},
        {"unknown short option", {"-x", "@in"}, 2, "", "quarrow-scan: unknown option '-x'\n" + usageHint},
        {"value missing", {"@in", "-w"}, 2, "", "quarrow-scan: option '-w' needs a value\n" + usageHint},
        {"value given to a flag", {"--crlf=yes", "@in"}, 2, "",
         "quarrow-scan: option '--crlf' takes no value\n" + usageHint},
        {"no file", {}, 2, "", "quarrow-scan: no FILE given\n" + usageHint},
        {"two files, the second missing", {"@in", "/nonexistent/other"}, 1, "Helloworldfoobar\n",
         "quarrow-scan: /nonexistent/other: File not found\n"},
        {"bad thread count", {"-j", "0", "@in"}, 2, "",
         "quarrow-scan: '0' is not a valid number of threads (a whole number from 1 to 1024)\n" + usageHint},
    };
    // All cases share one fixture, so in.bin is rewritten for each; SCOPED_TRACE names the failing
    // case.
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran ran = run(c.args, kHello);
        // A run that did not finish stops the test rather than having its outputs compared.
        ASSERT_TRUE(ran.end.finished);
        EXPECT_EQ(ran.end.exitCode, c.exitCode);
        EXPECT_EQ(ran.out, c.out);
        EXPECT_EQ(ran.err, c.err);
    }
}

TEST_F(CliTest, HelpAndVersion)
{
    // --help needs no FILE and still exits 0.
    const Ran help = run({"--help"});
    EXPECT_EQ(help.end.exitCode, 0);
    // rfind from position 0 only matches at the start, so this checks that the usage line comes
    // first.
    EXPECT_EQ(help.out.rfind("Usage: quarrow-scan [OPTIONS] FILE...\n", 0), 0u);
    // Every container -z looks inside is named where -z and the records'
    // container field are told, with the words joined across the lines.
    for (const char* option : {"  -z, --inflate", "      --format=F"}) {
        SCOPED_TRACE(option);
        // Start of the option's first help line.
        const std::size_t from = help.out.find(option);
        ASSERT_NE(from, std::string::npos);
        std::size_t end = help.out.find('\n', from);
        // Help lines that begin with 24 spaces continue the previous description, so end moves
        // over them and told covers the whole wrapped text.
        while (end != std::string::npos && help.out.compare(end + 1, 24, std::string(24, ' ')) == 0)
            end = help.out.find('\n', end + 1);
        std::string told = help.out.substr(from, end - from);
        // Line breaks become spaces, so a name at the start or end of a help line still has a
        // separator beside it.
        std::replace(told.begin(), told.end(), '\n', ' ');
        // Every registered stream format must appear by name in both descriptions.
        for (const StreamFormat* format : streamFormats()) {
            const std::string name(format->name);
            bool named = false;
            // Tries each occurrence until one is bounded by non-alphanumeric characters, so "xz"
            // inside a longer word does not count. At the very end of told, operator[] returns the
            // terminating null, which counts as a separator.
            for (std::size_t at = told.find(name); at != std::string::npos && !named; at = told.find(name, at + 1))
                named = std::isalnum(static_cast<unsigned char>(told[at - 1])) == 0 &&
                        std::isalnum(static_cast<unsigned char>(told[at + name.size()])) == 0;
            EXPECT_TRUE(named) << name << " in:" << told;
        }
    }
    const Ran version = run({"--version"});
    EXPECT_EQ(version.end.exitCode, 0);
    // The version line must begin with the program name and a space.
    EXPECT_EQ(version.out.rfind("quarrow-scan ", 0), 0u);
}

// Checks the program's rows against scanFile run in this process on the same file, byte for byte.
TEST_F(CliTest, RowsAreTheEngineRows)
{
    // Larger than a read and, with one row per byte, than the output buffer.
    const std::string bytes = mixedBytes(1500 * 1000);
    // The file is named directly rather than through "@in", so engineOutput can read the same
    // path.
    const std::string path = dir.write("mixed.bin", bytes);
    struct Setting {
        const char* maxLines;
        const char* width;
    };
    // A line cap of 30000 that stops early, then uncapped runs at width -21 and width 7; the trace
    // shows the width.
    for (const Setting& s : {Setting{"30000", "80"}, Setting{"2147483647", "-21"}, Setting{"2147483647", "7"}}) {
        SCOPED_TRACE(s.width);
        const Ran ran = run({"-m", s.maxLines, "-w", s.width, path});
        EXPECT_EQ(ran.end.exitCode, 0);
        EXPECT_EQ(ran.err, "");
        // engineOutput gets the same option strings, so any difference lies in how the program
        // writes its rows.
        EXPECT_EQ(ran.out, engineOutput(path, s.maxLines, s.width));
    }
    struct OffsetSetting {
        const char* radix;
        const char* conversion;
        const char* width;
    };
    // Each radix is paired with the printf conversion that lays out the same offsets.
    for (const OffsetSetting& s : {OffsetSetting{"d", "lu", "80"}, OffsetSetting{"o", "lo", "7"},
                                   OffsetSetting{"x", "lx", "-21"}}) {
        SCOPED_TRACE(s.radix);
        const Ran ran = run({"-m", "2147483647", "-w", s.width, "-t", s.radix, path});
        EXPECT_EQ(ran.end.exitCode, 0);
        EXPECT_EQ(ran.err, "");
        EXPECT_EQ(ran.out, engineOutput(path, "2147483647", s.width, s.conversion));
    }
}

// Offsets too wide for seven columns take more; a row written in parts has
// its offset once, before the first part; standard input counts bytes read.
TEST_F(CliTest, OffsetsOfSparseFilesLongRowsAndStandardInput)
{
    // Creates an empty file, which truncate then extends to 0x13000000 bytes of holes.
    const std::string sparse = dir.write("sparse.img", "");
    ASSERT_EQ(::truncate(sparse.c_str(), 0x13000000), 0);
    {
        const int fd = ::open(sparse.c_str(), O_WRONLY);
        // The only non-zero bytes are "wide" at 0x12345678, so the one row's offset needs eight
        // hex digits, one more than the seven columns.
        ASSERT_EQ(::pwrite(fd, "wide", 4, 0x12345678), 4);
        ::close(fd);
    }
    const std::string longRow(300000, 'w');
    // Five NULs go before the row, so the expected offset is 5 both for a named file and for
    // standard input.
    const std::string longInput = std::string(5, '\0') + longRow;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const std::string* input;  // given on standard input; none: the file is named in args
        std::string out;
    };
    // 305419896 and 2215053170 are 0x12345678 in decimal and octal. Width 2147483647 keeps the
    // 300000-letter row from being split by width.
    const std::vector<Case> cases = {
        {"hex", {"-tx", sparse}, nullptr, "12345678 wide\n"},
        {"decimal", {"-td", sparse}, nullptr, "305419896 wide\n"},
        {"octal", {"-to", sparse}, nullptr, "2215053170 wide\n"},
        {"row in parts", {"-td", "-w", "2147483647", "@in"}, nullptr, "      5 " + longRow + "\n"},
        {"standard input, row in parts", {"-tx", "-w", "2147483647", "-"}, &longInput, "      5 " + longRow + "\n"},
    };
    // The standard input cases read this copy; run still writes longInput to in.bin, which the
    // "row in parts" case names.
    const std::string inputPath = dir.write("stdin.bin", longInput);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh descriptor for each case, so the child reads from offset 0.
        const int stdinFd = c.input ? ::open(inputPath.c_str(), O_RDONLY) : -1;
        const Ran ran = run(c.args, longInput, stdinFd);
        if (stdinFd >= 0)
            ::close(stdinFd);
        EXPECT_EQ(ran.end.exitCode, 0);
        EXPECT_EQ(ran.err, "");
        // EXPECT_TRUE rather than EXPECT_EQ, so a failure prints 40 bytes and not 300000.
        EXPECT_TRUE(ran.out == c.out) << ran.out.substr(0, 40);
    }
}

// A runtime failure: every case must exit with 1, write nothing to standard output and print
// exactly err.
struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    std::string err;
};

TEST_F(CliTest, FailuresTable)
{
    // Used as the unreadable input and as the parent of a missing output folder.
    ASSERT_EQ(::mkdir((dir.path() / "folder").c_str(), 0755), 0);
    const std::string folder = (dir.path() / "folder").string();
    const std::vector<FailureCase> cases = {
        {"missing file", {(dir.path() / "nothing").string()}, "quarrow-scan: File not found\n"},
        {"directory", {folder}, "quarrow-scan: File access denied\n"},
        {"path through a file", {"@in/x"}, "quarrow-scan: Invalid filename\n"},
        {"output to a full disk", {"-o", "/dev/full", "@in"}, "quarrow-scan: Disk full\n"},
        {"output in a missing folder", {"-o", folder + "/no/out.txt", "@in"}, "quarrow-scan: File not found\n"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        // "@in/x" is resolved here because run only replaces an exact "@in"; the path runs through
        // the regular file "plain".
        if (args.back() == "@in/x")
            args.back() = dir.write("plain", "x") + "/x";
        const Ran ran = run(args, kHello);
        ASSERT_TRUE(ran.end.finished);
        EXPECT_EQ(ran.end.exitCode, 1);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err, c.err);
    }
}

TEST_F(CliTest, OutputFileGetsTheRowsAndSurvivesAMissingInput)
{
    // Content that must stay untouched when the input cannot be opened.
    const std::string target = dir.write("out.txt", "keep me");
    const Ran missing = run({"-o", target, (dir.path() / "nothing").string()});
    EXPECT_EQ(missing.end.exitCode, 1);
    EXPECT_EQ(readWholeFile(target), "keep me");

    // A run that succeeds then replaces the content with the rows and writes nothing to standard
    // output.
    const Ran ran = run({"--crlf", "-s", " .", "--output", target, "@in"}, kHello);
    EXPECT_EQ(ran.end.exitCode, 0);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(readWholeFile(target), "Hello world. foo bar\r\n");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceIsLarge = true;  // the sanitizer reserves terabytes
#else
constexpr bool kAddressSpaceIsLarge = false;
#endif

// A row longer than memory allows goes out while it is gathered: 40 MiB of
// letters with no row end fit in 8 MiB more address space than a short row.
TEST_F(CliTest, EndlessRowNeedsNoMoreMemoryThanAShortOne)
{
    // Limits counted in MiB would leave no room for the sanitizer's reservation.
    if (kAddressSpaceIsLarge)
        GTEST_SKIP() << "address space limits do not fit a sanitizer build";
    // 40 MiB, five times the 8 MiB of extra room granted, so the row cannot be held whole.
    const std::string letters(40 << 20, 'w');
    // The baseline comes from a short "Hello world" scan.
    const rlim_t smallest = smallestAddressSpace();
    ASSERT_NE(smallest, 0u);
    addressSpaceLimit = smallest + (8 << 20);
    const Ran ran = run({"-w", "2147483647", "@in"}, letters);
    EXPECT_EQ(ran.end.exitCode, 0);
    EXPECT_EQ(ran.err, "");
    // EXPECT_TRUE keeps a failure from printing 40 MiB.
    EXPECT_TRUE(ran.out == letters + "\n");
}

// Memory that runs short is reported, and the program ends with 1 rather
// than an abort: the address space shrinks until the scan no longer fits.
TEST_F(CliTest, MissingMemoryIsReportedNotAborted)
{
    if (kAddressSpaceIsLarge)
        GTEST_SKIP() << "address space limits do not fit a sanitizer build";
    const rlim_t smallest = smallestAddressSpace();
    ASSERT_NE(smallest, 0u);
    // Starts 1 MiB above the baseline and steps down by 128 KiB. A 38 MiB baseline tries 39 MiB,
    // then 38.875 MiB, and so on, until a run first fails.
    for (rlim_t limit = smallest + (1 << 20); limit >= 1 << 20; limit -= 128 << 10) {
        addressSpaceLimit = limit;
        const Ran ran = run({"@in"}, kHello);
        // Success only means this limit is still large enough.
        if (ran.end.exitCode == 0)
            continue;
        SCOPED_TRACE(limit);
        EXPECT_EQ(ran.end.exitCode, 1);
        EXPECT_EQ(ran.err, "quarrow-scan: Out of memory\n");
        // Only the first failing limit is checked.
        return;
    }
    // Reached only if every limit down to 1 MiB let the scan succeed.
    FAIL() << "the scan ran in every address space";
}

// Whichever way a scan runs out of memory, it ends with 1, never an abort;
// what it found before stays written, then the notes, then the message: here a zstd frame whose 64 MiB
// window does not fit comes after 3.8 MB of addresses, more than the writer
// holds, and a frame left as it is.
TEST_F(CliTest, WhatWasFoundBeforeMemoryRanOutIsWritten)
{
    if (kAddressSpaceIsLarge)
        GTEST_SKIP() << "address space limits do not fit a sanitizer build";
    std::string words;
    // Each address ends with a NUL, so it stands alone as a row, a string or a find.
    for (int i = 0; i < 200000; ++i) {
        char word[32];
        std::snprintf(word, sizeof word, "w%06d@example.com", i);
        words += word + std::string(1, '\0');
    }
    // The first frame's window log is one past kZstdWindowLogMax and the second is exactly at it.
    // A NUL separates them, and text follows that the scan must not reach.
    const std::string bytes = words + testing::zstdRepeatFrame(kZstdWindowLogMax + 1, 'q', 300) + '\0' +
                              testing::zstdRepeatFrame(kZstdWindowLogMax, 'q', 300) + " never reached";
    // The note's offset is words.size(), where the first frame starts.
    const std::string expectedErr = "quarrow-scan: note: the compressed data at offset " +
                                    std::to_string(words.size()) +
                                    " needs more memory to decompress than allowed, and was left as it is\n"
                                    "quarrow-scan: Out of memory\n";
    const std::vector<std::vector<std::string>> modes = {
        {"-m", "2147483647", "-z", "@in"},                     // rows
        {"--strings", "--printable", "-z", "@in"},             // strings, one thread
        {"--strings", "--printable", "-z", "-j", "2", "@in"},  // strings, as many files
        {"--find=email", "-z", "@in"},                         // finds
    };
    for (const std::vector<std::string>& args : modes) {
        // The trace shows the first and next-to-last arguments, such as "--strings 2" for the
        // two-thread mode.
        SCOPED_TRACE(args[0] + " " + args[args.size() - 2]);
        // The plain run has no limit, so it yields the full output to compare against.
        addressSpaceLimit = 0;
        const Ran plain = run(args, words);
        ASSERT_EQ(plain.end.exitCode, 0);
        // A check that the plain run really found most of the words.
        ASSERT_GT(plain.out.size(), words.size() / 2);
        // The last row may go on into the frame; strings and finds end before it.
        const std::string found = plain.out.substr(0, plain.out.rfind('\n', plain.out.size() - 2) + 1);
        // Limits killed in an earlier mode must not count against this one.
        killedAt.clear();
        const rlim_t smallest = smallestAddressSpace(args);
        ASSERT_NE(smallest, 0u);
        EXPECT_TRUE(killedAt.empty()) << "killed under " << killedAt.front() << " bytes of address space";
        // Room for the scan's own buffers and threads, not for the window.
        addressSpaceLimit = smallest + (32 << 20);
        const Ran ran = run(args, bytes);
        EXPECT_EQ(ran.end.exitCode, 1);
        EXPECT_EQ(ran.err, expectedErr);
        // Only a prefix is required: the limited run may write more after what was found.
        EXPECT_EQ(ran.out.compare(0, found.size(), found), 0) << ran.out.size() << " bytes written of " << found.size();
    }
}

TEST_F(CliTest, StandardInputFromAFileAndFromAPipe)
{
    const std::string path = dir.write("stdin.bin", kHello);
    const int file = ::open(path.c_str(), O_RDONLY);
    // A regular file as standard input, with "-" standing for it.
    EXPECT_EQ(run({"-"}, {}, file).out, "Helloworldfoobar\n");
    ::close(file);

    // The text is written and the write end closed before the child starts, so the child reads the
    // 21 bytes and then end of file.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ASSERT_EQ(::write(pipeFds[1], kHello, std::strlen(kHello)), static_cast<ssize_t>(std::strlen(kHello)));
    ::close(pipeFds[1]);
    const Ran ran = run({"-s", " ", "-"}, {}, pipeFds[0]);
    ::close(pipeFds[0]);
    EXPECT_EQ(ran.end.exitCode, 0);
    EXPECT_EQ(ran.out, "Hello world foo bar\n");
}

TEST_F(CliTest, FifoWithoutWriterEndsAtOnce)
{
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The child's output is a single empty row.
    const Ran ran = run({fifo});
    ASSERT_TRUE(ran.end.finished);
    EXPECT_EQ(ran.end.exitCode, 0);
    EXPECT_EQ(ran.out, "\n");
}

TEST_F(CliTest, ClosedReaderEndsTheScanQuietly)
{
    // 8 MiB of letters, far more than a pipe holds, so the child must write to the closed pipe.
    const std::string path = dir.write("big.bin", std::string(8 << 20, 'a'));
    for (bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE default");
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        ::close(pipeFds[0]);
        const std::string errPath = (dir.path() / "stderr").string();
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The last field tells ChildProcess to start the child with SIGPIPE ignored or left at its
        // default.
        ChildProcess child(kProgram, {"-m", "2147483647", path}, {-1, pipeFds[1], err, ignored});
        ::close(pipeFds[1]);
        const ChildEnd end = child.wait();
        ::close(err);
        ASSERT_TRUE(end.finished);
        if (ignored)
            EXPECT_EQ(end.exitCode, 141);
        else
            EXPECT_EQ(end.signal, SIGPIPE);
        // Both ways, standard error stays empty.
        EXPECT_EQ(readWholeFile(errPath), "");
    }
}

TEST_F(CliTest, InterruptStopsASilentInput)
{
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Holding the FIFO open for writing, and writing nothing.
    const int fifoWriter = ::open(fifo.c_str(), O_RDWR);
    // Neither end is written, so the child's standard input has a writer but no data.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);

    struct InputCase {
        const char* name;
        std::string file;
        int stdinFd;
    };
    const std::vector<InputCase> cases = {
        {"FIFO with a silent writer", fifo, -1},
        {"standard input pipe with a silent writer", "-", pipeFds[0]},
        {"endless device", "/dev/zero", -1},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string outPath = (dir.path() / "stdout").string();
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Standard error is left alone and standard output goes to a file, read after the child
        // ends.
        ChildProcess child(kProgram, {c.file}, {c.stdinFd, out, -1});
        // Signalled only once its handler is in place; bounded in case it never is.
        for (int i = 0; i < 6000 && !child.catches(SIGINT); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The loop allows about 30 s for the handler to be in place.
        ASSERT_TRUE(child.catches(SIGINT));
        ::kill(child.pid(), SIGINT);
        const ChildEnd end = child.wait();
        ::close(out);
        ASSERT_TRUE(end.finished) << "still running after the interrupt";
        EXPECT_EQ(end.exitCode, 130);
        // Each case ends with one empty row written before the interrupt exit.
        EXPECT_EQ(readWholeFile(outPath), "\n");
    }
    ::close(fifoWriter);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST_F(CliTest, InterruptEndsAWriteTheReaderNeverTakes)
{
    const std::string path = dir.write("big.bin", std::string(8 << 20, 'a'));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The pipe's buffer size in bytes; the child blocks once this much is queued.
    const int capacity = ::fcntl(pipeFds[0], F_GETPIPE_SZ);
    // Width -21 over 8 MiB of letters gives output far larger than the pipe.
    ChildProcess child(kProgram, {"-w", "-21", "-m", "2147483647", path}, {-1, pipeFds[1], -1});
    // Once the pipe is full the child is blocked writing its 1 MiB buffer.
    int queued = 0;
    // Polls every 5 ms, for about 30 s at most, until the pipe is full and the handler is in
    // place.
    for (int i = 0; i < 6000 && (queued < capacity || !child.catches(SIGINT)); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::ioctl(pipeFds[0], FIONREAD, &queued);
    }
    // A pipe that never fills means the child was not blocked in a write when the signal arrived.
    ASSERT_EQ(queued, capacity);
    ::kill(child.pid(), SIGINT);
    const ChildEnd end = child.wait();
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ASSERT_TRUE(end.finished) << "still blocked after the interrupt";
    EXPECT_EQ(end.exitCode, 130);
}

}  // namespace
}  // namespace quarrow

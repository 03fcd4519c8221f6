// quarrow-scan --strings end to end: against GNU strings on real programs,
// libraries, random bytes and crafted UTF-16; its options; and its CSV and
// JSON read by Python's own csv and json modules.
#include "support/compressed_fixtures.h"
#include "support/run_program.h"
#include "support/utf16_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace quarrow {
namespace {

using testing::le;
using testing::be;

using testing::ChildEnd;
using testing::ChildProcess;
using testing::readWholeFile;
using testing::TempDir;

const std::string& kProgram = testing::kQuarrowScan;
const std::string kGnuStrings = "/usr/bin/strings";

using Ran = testing::ProgramRun;

class StringsCliTest : public ::testing::Test {
protected:
    TempDir dir;

    // Passes stdinFd through to testing::runProgram as the child's standard input option. GNU
    // strings and python3 run through here, and so does quarrow-scan when a test hands it the read
    // end of a pipe.
    Ran runProgram(const std::string& program, const std::vector<std::string>& args, int stdinFd = -1)
    {
        return testing::runProgram(program, args, {.stdinFd = stdinFd});
    }

    // Runs quarrow-scan through testing::runQuarrowScan with no standard input option, so every
    // table case and file test comes through here.
    Ran scan(const std::vector<std::string>& args) { return testing::runQuarrowScan(args); }
};

// UTF-16 texts of both byte orders at even and odd offsets, separated by
// bytes that end them in different ways, some runs just at each minimum.
std::string craftedUtf16()
{
    // The text is built in order, with nothing shuffled, so each call returns the same bytes. The
    // odd-offset copy further down depends on that.
    std::string out;
    const char* words[] = {"a", "ab", "abc", "abcd", "abcde", "Tab\there", "abcdefgh", "A longer sentence."};
    // The one-byte separators "\x01" and "x" and the three NULs have an odd length, so each of
    // them moves every later word to the other byte parity. "\x01\0" is itself a little-endian
    // control character, and "\xff\xfe" is a pair of bytes that are not text.
    const std::string separators[] = {std::string(1, '\0'), "\x01", std::string("\x01\0", 2), "\xff\xfe", "x",
                                      std::string(3, '\0')};
    // i counts across all four rounds, so the byte order and separator do not repeat round by
    // round. For example "a" is i=0 (big-endian, one NUL after it) in round 0 and i=8
    // (little-endian, "\x01\0" after it) in round 1, because 8 % 3 and 8 % 6 are both 2.
    int i = 0;
    for (int round = 0; round < 4; ++round) {
        for (const char* w : words) {
            out += (i % 3 == 0) ? be(w) : le(w);
            out += separators[i % std::size(separators)];
            ++i;
        }
    }
    // The last run has no separator, so only the end of the file ends it.
    out += le("ends at the end");
    return out;
}

std::string randomBytes(std::size_t n)
{
    // The seed is fixed and restarts on each call, so the output is the same every run. A shorter
    // call gives a prefix of a longer one: randomBytes(50 * 1000) is the start of randomBytes(100
    // * 1000).
    std::mt19937 rng(3);
    std::string out;
    // A whole piece is appended each time, so the result can run a few bytes past n.
    while (out.size() < n) {
        // Each draw picks the kind of piece. A quarter of draws add little-endian text, a quarter
        // add 0 to 8 NULs (r % 9), and the other half add one byte taken from bits 8 to 15 of the
        // draw.
        const auto r = rng();
        // Runs of text, zeros and noise, so every N finds something.
        if (r % 4 == 0)
            out.append(le("utf16 text"));
        else if (r % 4 == 1)
            out.append(std::string(r % 9, '\0'));
        else
            out.push_back(static_cast<char>(r >> 8));
    }
    return out;
}

TEST_F(StringsCliTest, PrintableOutputIsGnuStringsOutput)
{
    // The reference output comes from GNU strings itself, so without it there is nothing to
    // compare against.
    if (!std::filesystem::exists(kGnuStrings))
        GTEST_SKIP() << "GNU strings is not installed (scripts/install-deps)";
    std::vector<std::string> files;
    // Real binaries that are absent are simply left out, so the test still runs with the generated
    // files alone.
    for (const char* real : {"/usr/bin/true", "/usr/bin/gzip", "/usr/bin/ls",
                             "/usr/lib/x86_64-linux-gnu/libz.so.1"}) {
        if (std::filesystem::exists(real))
            files.push_back(real);
    }
    files.push_back(dir.write("random.bin", randomBytes(100 * 1000)));
    files.push_back(dir.write("crafted.bin", craftedUtf16()));
    // One leading byte swaps the parity of every UTF-16 run compared with crafted.bin, so runs at
    // even offsets are checked at odd ones and the other way round.
    files.push_back(dir.write("crafted-odd.bin", craftedUtf16().insert(0, 1, '\x07')));
    // An empty file must give empty output and exit 0 from both programs.
    files.push_back(dir.write("empty.bin", ""));

    // nullptr means no -t option at all.
    const char* radices[] = {nullptr, "d", "o", "x"};
    // turn counts across every file, encoding and n. Each encoding takes 8 turns, a multiple of 4,
    // so each encoding meets the same pairing: n=1 and 5 with no -t, n=2 and 6 with d, n=3 and 7
    // with o, and n=4 and 8 with x.
    int turn = 0;
    for (const std::string& file : files) {
        for (const char* encoding : {"s", "l", "b"}) {
            for (int n = 1; n <= 8; ++n) {
                // Each radix in turn, so every file and encoding meets several.
                const char* radix = radices[turn++ % 4];
                // Both programs get the same option tail. Only the prefix differs, and it is added
                // below.
                std::vector<std::string> args = {"-n", std::to_string(n), "-e", encoding};
                if (radix) {
                    args.push_back("-t");
                    args.push_back(radix);
                }
                args.push_back(file);
                // -a makes GNU strings read the whole file rather than only some of its sections,
                // which matches quarrow-scan reading every byte.
                std::vector<std::string> gnu = {"-a"};
                gnu.insert(gnu.end(), args.begin(), args.end());
                std::vector<std::string> ours = {"--strings", "--printable"};
                ours.insert(ours.end(), args.begin(), args.end());
                SCOPED_TRACE(file + " -e " + encoding + " -n " + std::to_string(n) + " -t " + (radix ? radix : "-"));
                const Ran expected = runProgram(kGnuStrings, gnu);
                // If GNU strings itself fails there is no reference, so the case stops instead of
                // comparing against an error.
                ASSERT_EQ(expected.end.exitCode, 0) << expected.err;
                const Ran got = scan(ours);
                EXPECT_EQ(got.end.exitCode, 0);
                EXPECT_EQ(got.err, "");
                // Comparing with == rather than EXPECT_EQ means a failure reports only the two
                // sizes, not both outputs, which can be large.
                EXPECT_TRUE(got.out == expected.out) << "output differs from GNU strings ("
                                                     << got.out.size() << " against " << expected.out.size()
                                                     << " bytes)";
            }
        }
    }
}

// UTF-8 as GNU's -U meets it: well-formed characters of every length,
// overlong forms, surrogates, values past U+10FFFF, leads of 0xf5 and up,
// sequences cut short by ASCII, by another lead or by the end of the file,
// stray continuation bytes, every kind of white space, and runs just at and
// around each minimum, some ended by a broken sequence.
std::string craftedUtf8()
{
    // The list holds well-formed characters, invalid forms, truncated sequences, stray
    // continuation bytes, control and white-space bytes, a NEL ("\xc2\x85") and a byte order mark.
    // "\xc3\xc3\xa9" is a lead byte cut short by another lead.
    const std::vector<std::string> pieces = {
        "abc", "Hello", "x", "z y", "\xc3\xa9", "\xd0\x96", "\xe6\x97\xa5", "\xf0\x9f\x98\x80",
        "\xc0\x80", "\xc1\xbf", "\xe0\x80\x80", "\xf0\x80\x80\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80",
        "\xf5\x80\x80\x80", "\xff\x80\x80\x80", "\xf8\x88\x80\x80\x80", "\xc3", "\xe6\x97", "\xf0\x9f\x98",
        "\x80", "\xbf", "\n", "\r", "\f", "\v", "\t", " ", std::string(1, '\0'), "\x01", "\x7f", "\xc2\x85",
        "\xef\xbb\xbf", "\xc3\xc3\xa9"};
    // The seed is fixed, so all 3000 random picks give the same file on every run.
    std::mt19937 rng(19);
    std::string out;
    for (int i = 0; i < 3000; ++i)
        out += pieces[rng() % pieces.size()];
    // "end" is followed by a three-byte lead with only two of its bytes, so the file ends inside a
    // sequence.
    return out + "end\xe6\x97";
}

// -e S, L and B, every -U mode, -w and --output-separator against GNU
// strings 2.40 (-U crashes it on a few MB of binary, so the inputs stay small).
TEST_F(StringsCliTest, GnuTextOptionsAreGnuStringsOutput)
{
    if (!std::filesystem::exists(kGnuStrings))
        GTEST_SKIP() << "GNU strings is not installed (scripts/install-deps)";
    std::vector<std::string> files;
    // This list leaves out /usr/bin/ls, which keeps the inputs small for GNU's -U.
    for (const char* real : {"/usr/bin/true", "/usr/bin/gzip", "/usr/lib/x86_64-linux-gnu/libz.so.1"}) {
        if (std::filesystem::exists(real))
            files.push_back(real);
    }
    // Each character is written as 32-bit big-endian (three NULs, then the byte) and then straight
    // after as 32-bit little-endian, for -e L and -e B. The tab, line feed and carriage return
    // test white space in wide runs.
    std::string wide;
    for (char c : std::string("Wide\tline\none\r\n")) {
        wide += std::string(3, '\0') + c;
        wide += c + std::string(3, '\0');
    }
    files.push_back(dir.write("random.bin", randomBytes(50 * 1000)));
    files.push_back(dir.write("utf8.bin", craftedUtf8()));
    // The first copy starts one byte into the file, and the random bytes between the two copies
    // test where wide runs end.
    files.push_back(dir.write("wide32.bin", std::string("\x07") + wide + randomBytes(3000) + wide));
    // The list covers 8-bit and 32-bit encodings, -w alone and with the other encodings, every -U
    // mode by short and long name, and combinations. "-U e -U d" gives the same repeated option to
    // both programs.
    const std::vector<std::vector<std::string>> optionSets = {
        {"-e", "S"}, {"-e", "L"}, {"-e", "B"}, {"-w"}, {"-w", "-e", "l"}, {"-w", "-e", "B"}, {"-e", "S", "-w"},
        {"-U", "d"}, {"-U", "l"}, {"--unicode=invalid"}, {"-U", "x"}, {"-U", "e"}, {"-U", "h"}, {"-U", "escape"},
        {"-U", "hex", "-e", "l"}, {"-U", "e", "-w"}, {"-e", "S", "-U", "e"}, {"-U", "e", "-U", "d", "-e", "b"},
    };
    const char* radices[] = {nullptr, "d", "o", "x"};
    int turn = 0;
    for (const std::string& file : files) {
        for (const auto& options : optionSets) {
            {
                // n is read from turn before it is incremented, and radix as it is incremented, so
                // the two step together. There are 18 option sets, not a multiple of 4 or 8, so
                // the next file pairs them differently. Its {"-e", "S"} runs at turn 18, with n=3
                // and -t o.
                const int n = 1 + turn % 8;
                const char* radix = radices[turn++ % 4];
                std::vector<std::string> args = options;
                args.insert(args.end(), {"-n", std::to_string(n)});
                if (radix)
                    args.insert(args.end(), {"-t", radix});
                // This reads turn after the increment, so the 5th, 10th and so on (counting from
                // 1) take a separator. In the first file that starts with {"-w", "-e", "l"}.
                const bool separated = turn % 5 == 0;
                std::vector<std::string> gnu = {"-a"};
                gnu.insert(gnu.end(), args.begin(), args.end());
                std::vector<std::string> ours = {"--strings", "--printable"};
                ours.insert(ours.end(), args.begin(), args.end());
                if (separated) {
                    // GNU names the separator -s. quarrow-scan uses -s for its kept symbols, as
                    // the options table shows, so it gets the long option instead.
                    gnu.insert(gnu.end(), {"-s", "<|>"});
                    ours.push_back("--output-separator=<|>");
                }
                gnu.push_back(file);
                ours.push_back(file);
                // The trace shows the full quarrow-scan command, so a failing case can be run
                // again by hand.
                std::string shown;
                for (const std::string& a : ours)
                    shown += a + " ";
                SCOPED_TRACE(shown);
                const Ran expected = runProgram(kGnuStrings, gnu);
                ASSERT_EQ(expected.end.exitCode, 0) << expected.err;
                const Ran got = scan(ours);
                EXPECT_EQ(got.end.exitCode, 0);
                EXPECT_EQ(got.err, "");
                EXPECT_TRUE(got.out == expected.out) << "output differs from GNU strings (" << got.out.size()
                                                     << " against " << expected.out.size() << " bytes)";
            }
        }
    }
}

// "all" is the three encodings' outputs merged by offset, ties s, l, b.
TEST_F(StringsCliTest, AllIsTheThreeEncodingsMergedByOffset)
{
    if (!std::filesystem::exists(kGnuStrings))
        GTEST_SKIP() << "GNU strings is not installed (scripts/install-deps)";
    // crafted.bin gets a plain single-byte run at the end, so all three encodings report
    // something. /usr/bin/true is skipped when it is absent.
    for (const std::string& file : {dir.write("crafted.bin", craftedUtf16() + "single bytes"),
                                    std::string("/usr/bin/true")}) {
        if (!std::filesystem::exists(file))
            continue;
        SCOPED_TRACE(file);
        // rank is the position of the encoding in s, l, b order and breaks ties between lines at
        // the same offset.
        struct Line {
            unsigned long long offset;
            int rank;
            std::string text;
        };
        std::vector<Line> merged;
        int rank = 0;
        for (const char* encoding : {"s", "l", "b"}) {
            const Ran gnu = runProgram(kGnuStrings, {"-a", "-n", "3", "-t", "d", "-e", encoding, file});
            std::istringstream lines(gnu.out);
            for (std::string line; std::getline(lines, line);)
                merged.push_back({std::stoull(line.substr(0, 7)), rank, line});
            ++rank;
        }
        // A stable sort by (offset, rank) keeps each encoding's lines in GNU's own order, even
        // among equal keys.
        std::stable_sort(merged.begin(), merged.end(), [](const Line& a, const Line& b) {
            return a.offset != b.offset ? a.offset < b.offset : a.rank < b.rank;
        });
        std::string expected;
        for (const Line& line : merged)
            expected += line.text + "\n";
        const Ran got = scan({"--strings", "--printable", "-n", "3", "-t", "d", "-e", "all", file});
        EXPECT_EQ(got.end.exitCode, 0);
        EXPECT_TRUE(got.out == expected) << got.out.size() << " against " << expected.size() << " bytes";
    }
}

// One command-line case: a name for the trace, the arguments, and the exact exit code, standard
// output and standard error expected.
struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string err;
};

TEST_F(StringsCliTest, OptionsTable)
{
    // The literals are joined with + because "\x02ab" would read as one hex escape. The offsets
    // come out as follows. "Hello" is at 0 and "world" at 7. The comma, space and period in
    // "Hello, world." fill bytes 5 to 12 and the "\x01" is byte 13, so the wide text starts at 14,
    // which is "e" in hex.
    const std::string in = dir.write("in.bin", std::string("Hello, world.\x01") + le("wide") + "\x02" + "ab\t\"c\\d\"");
    // Usage errors end with this hint and exit 2, while the missing file exits 1 without it.
    const std::string hint = "Try 'quarrow-scan --help'.\n";
    // Without --printable the default set splits "Hello, world." into letter runs. -s adds the
    // listed symbols but refuses ",". "-" reads standard input, which scan leaves empty here, so
    // the output is empty.
    const std::vector<OptionCase> cases = {
        {"window set, single bytes by default", {"--strings", in}, 0, "Hello\nworld\n", ""},
        {"symbols add to the set", {"--strings", "-s", " ,.", in}, 2, "",
         "quarrow-scan: ',' is not one of the symbols that can be kept\n" + hint},
        {"symbols", {"--strings", "-s", " .", in}, 0, "Hello\n world.\n", ""},
        {"printable", {"--strings", "--printable", in}, 0, "Hello, world.\nab\t\"c\\d\"\n", ""},
        {"N and encoding", {"--strings", "-n", "2", "-e", "l", in}, 0, "wide\n", ""},
        {"all, long options", {"--strings", "--bytes=4", "--encoding=all", "--radix=x", in}, 0,
         "      0 Hello\n      7 world\n      e wide\n", ""},
        {"from standard input", {"--strings", "-"}, 0, "", ""},
        {"bad N", {"--strings", "-n", "0", in}, 2, "",
         "quarrow-scan: '0' is not a valid minimum length (a whole number from 1)\n" + hint},
        {"N not a number", {"--strings", "-n", "4x", in}, 2, "",
         "quarrow-scan: '4x' is not a valid minimum length (a whole number from 1)\n" + hint},
        {"bad encoding", {"--strings", "-e", "x", in}, 2, "",
         "quarrow-scan: 'x' is not an encoding: s, S, l, b, L, B or all\n" + hint},
        {"GNU's -U s is refused", {"--strings", "-U", "show", in}, 2, "",
         "quarrow-scan: 'show' is not a -U mode: default, locale, invalid, hex, escape or highlight\n" + hint},
        {"-w is GNU's with --strings", {"--strings", "--printable", "-w", "-n", "9", in}, 0, "Hello, world.\n", ""},
        {"separator", {"--strings", "--output-separator=|", in}, 0, "Hello|world|", ""},
        {"bad radix", {"--strings", "-t", "h", in}, 2, "", "quarrow-scan: 'h' is not a radix: d, o or x\n" + hint},
        {"bad format", {"--strings", "--format=xml", in}, 2, "",
         "quarrow-scan: 'xml' is not a format: text, csv or json\n" + hint},
        {"strings options without --strings", {"-n", "3", in}, 2, "",
         "quarrow-scan: options -n, -e, -U, --printable, --format and the other strings options need --strings\n" +
             hint},
        {"GNU options without --strings", {"-U", "e", in}, 2, "",
         "quarrow-scan: options -n, -e, -U, --printable, --format and the other strings options need --strings\n" +
             hint},
        {"row options with --strings", {"--strings", "--crlf", in}, 2, "",
         "quarrow-scan: options --width, -m and --crlf do not apply to --strings\n" + hint},
        {"missing file", {"--strings", (dir.path() / "nothing").string()}, 1, "", "quarrow-scan: File not found\n"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran ran = scan(c.args);
        // A child that did not finish has no exit code to compare, so the case stops here.
        ASSERT_TRUE(ran.end.finished);
        EXPECT_EQ(ran.end.exitCode, c.exitCode);
        EXPECT_EQ(ran.out, c.out);
        EXPECT_EQ(ran.err, c.err);
    }
}

// --charset, --script and --keep-noise: their errors, the charset list, and
// the records with the charset's label and the run's script.
TEST_F(StringsCliTest, CharsetOptionsAndRecords)
{
    const std::string hint = "Try 'quarrow-scan --help'.\n";
    // "Привет, мир" in UTF-8 and in windows-1251, and an ASCII run.
    const std::string in = dir.write("in.bin", "\x01\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, "
                                               "\xd0\xbc\xd0\xb8\xd1\x80\x01plain text\x01"
                                               "\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0\x01");
    // Record lengths count characters, so the 20-byte UTF-8 run has length 11. With two charsets
    // the ASCII run is still reported only once. With -e s the same run is reported again by the
    // byte scan.
    const std::vector<OptionCase> cases = {
        {"text in UTF-8", {"--strings", "--charset=UTF8", in}, 0, "Привет, мир\nplain text\n", ""},
        {"two charsets, ASCII once, offsets", {"--strings", "--charset=utf-8,cp1251", "-t", "d", in}, 0,
         "      1 Привет, мир\n     22 plain text\n     33 Привет, мир\n", ""},
        {"-e adds today's runs", {"--strings", "--charset=windows-1251", "-e", "s", "--printable", "-n", "6", in}, 0,
         "plain text\nplain text\nПривет, мир\n", ""},
        {"script filter", {"--strings", "--charset=utf-8", "--script=cyrl", in}, 0, "Привет, мир\n", ""},
        {"JSON", {"--strings", "--charset=windows-1251", "--format=json", "-n", "11", in}, 0,
         "{\"offset\":33,\"encoding\":\"windows-1251\",\"length\":11,\"text\":\"Привет, мир\",\"script\":\"Cyrillic\"}\n",
         ""},
        {"CSV", {"--strings", "--charset=utf-8", "--format=csv", in}, 0,
         "offset,encoding,length,text,script\r\n1,utf-8,11,\"Привет, мир\",Cyrillic\r\n22,utf-8,10,\"plain text\",Latin\r\n",
         ""},
        {"-U records give utf-8 and the script",
         {"--strings", "--printable", "-U", "e", "--format=json", "-n", "11", in}, 0,
         "{\"offset\":1,\"encoding\":\"utf-8\",\"length\":11,\"text\":\"Привет, мир\",\"script\":\"Cyrillic\"}\n", ""},
        {"unknown charset", {"--strings", "--charset=utf-7", in}, 2, "",
         "quarrow-scan: 'utf-7' is not a charset (--charset=help lists them)\n" + hint},
        {"unknown script", {"--strings", "--charset=utf-8", "--script=Klingon", in}, 2, "",
         "quarrow-scan: 'Klingon' is not a script (a Unicode script name, such as Cyrillic or Han)\n" + hint},
        {"--script needs --charset", {"--strings", "--script=Han", in}, 2, "",
         "quarrow-scan: options --script and --keep-noise need --charset\n" + hint},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran ran = scan(c.args);
        ASSERT_TRUE(ran.end.finished);
        EXPECT_EQ(ran.end.exitCode, c.exitCode);
        EXPECT_EQ(ran.out, c.out);
        EXPECT_EQ(ran.err, c.err);
    }
    // --charset=help works without --strings and exits 0. It lists each charset with its other
    // names on one line, indented two spaces.
    const Ran help = scan({"--charset=help"});
    EXPECT_EQ(help.end.exitCode, 0);
    EXPECT_NE(help.out.find("\n  windows-1251 cp1251 x-cp1251\n"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\n  utf-32le utf-32\n"), std::string::npos) << help.out;
}

TEST_F(StringsCliTest, StandardInputPipe)
{
    int pipeFds[2];
    // The few dozen bytes fit in the pipe's buffer, so they can all be written before the child
    // starts. Closing the write end lets the child see end of file once it has read them.
    ASSERT_EQ(::pipe(pipeFds), 0);
    const std::string bytes = "\x01piped text\x02" + le("and wide");
    ASSERT_EQ(::write(pipeFds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(pipeFds[1]);
    // The read end becomes the child's standard input, and "-" names that input. The parent closes
    // its own copy once the run is over.
    const Ran ran = runProgram(kProgram, {"--strings", "--printable", "-e", "all", "-t", "d", "-"}, pipeFds[0]);
    ::close(pipeFds[0]);
    EXPECT_EQ(ran.end.exitCode, 0);
    // The little-endian text seen big-endian from its second byte on.
    EXPECT_EQ(ran.out, "      1 piped text\n     12 and wide\n     13 nd wide\n");
}

TEST_F(StringsCliTest, InterruptStopsASilentInput)
{
    const std::string fifo = (dir.path() / "fifo").string();
    // Reading a FIFO with no data blocks, which gives the child an input that neither delivers
    // bytes nor ends.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing, and nothing written.
    const int fifoWriter = ::open(fifo.c_str(), O_RDWR);
    ChildProcess child(kProgram, {"--strings", "-e", "all", fifo}, {-1, -1, -1});
    // The loop polls every 5 ms, up to 6000 times (30 seconds), until catches reports SIGINT as
    // caught. A signal sent earlier could meet the default action instead.
    for (int i = 0; i < 6000 && !child.catches(SIGINT); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(child.catches(SIGINT));
    ::kill(child.pid(), SIGINT);
    // The writer is closed only after the child has ended. Closing it earlier would give the child
    // end of file and let it finish normally without the interrupt.
    const ChildEnd end = child.wait();
    ::close(fifoWriter);
    ASSERT_TRUE(end.finished) << "still running after the interrupt";
    // 130 is 128 plus SIGINT's number 2, the usual exit status for a process stopped by an
    // interrupt.
    EXPECT_EQ(end.exitCode, 130);
}

std::string findInPath(const char* name)
{
    // An unset PATH falls back to /usr/bin alone.
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin");
    // Entries are split on ':' and the first one that is executable wins. An empty entry gives a
    // name relative to the working directory. The result is an empty string when nothing is found.
    for (std::string d; std::getline(dirs, d, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(d) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

// Texts that need escaping in either format, read back by Python itself.
TEST_F(StringsCliTest, CsvAndJsonLoadInPython)
{
    // Python's own csv and json modules are the readers, so without python3 nothing can check the
    // files.
    const std::string python = findInPath("python3");
    if (python.empty())
        GTEST_SKIP() << "python3 is not installed";
    // The literals are split after "\x01" because a hex escape is greedy, and "\x01back" would
    // swallow "bac". With the split, the first run fills bytes 0 to 13, then "\x01" is byte 14,
    // "back\\slash\ttab" fills bytes 15 to 28, "plain" starts at 30, and the wide text starts at
    // 36.
    const std::string in = dir.write(
        "tricky.bin", std::string("say \"hi\", then\x01" "back\\slash\ttab\x02" "plain\x03") + le("wide, \"q\""));
    // Each record as offset|encoding|length|repr(text), for both formats.
    const std::string script = dir.write("read.py", R"(import csv, json, sys
kind, path = sys.argv[1], sys.argv[2]
with open(path, newline='', encoding='utf-8') as f:
    if kind == 'csv':
        rows = list(csv.reader(f))
        assert rows[0] == ['offset', 'encoding', 'length', 'text'], rows[0]
        records = [(int(r[0]), r[1], int(r[2]), r[3]) for r in rows[1:]]
    else:
        records = [(o['offset'], o['encoding'], o['length'], o['text']) for o in map(json.loads, f)]
for offset, encoding, length, text in records:
    assert length == len(text)
    print('%d|%s|%d|%r' % (offset, encoding, length, text))
)");
    // %r prints Python's repr, so the backslash comes out doubled and the tab as \t. The -e b line
    // starts one byte later and has one character fewer.
    const std::string expected = "0|s|14|'say \"hi\", then'\n"
                                 "15|s|14|'back\\\\slash\\ttab'\n"
                                 "30|s|5|'plain'\n"
                                 "36|l|9|'wide, \"q\"'\n"
                                 "37|b|8|'ide, \"q\"'\n";
    for (const char* format : {"csv", "json"}) {
        SCOPED_TRACE(format);
        const std::string out = (dir.path() / (std::string("out.") + format)).string();
        // -o sends the records to a file, which Python then reads back.
        const Ran wrote = scan({"--strings", "--printable", "-e", "all", std::string("--format=") + format, "-o", out, in});
        ASSERT_EQ(wrote.end.exitCode, 0) << wrote.err;
        const Ran read = runProgram(python, {script, format, out});
        EXPECT_EQ(read.end.exitCode, 0) << read.err;
        EXPECT_EQ(read.out, expected);
    }
}

// With -z each record also tells where the string lies inside its stream and
// what held it, and every offset is one in the file.
TEST_F(StringsCliTest, DecodedStringsCarryTheirStreamInCsvAndJson)
{
    const std::string python = findInPath("python3");
    if (python.empty())
        GTEST_SKIP() << "python3 is not installed";
    // The head ends in "\x01" so its run ends before the zlib stream. The "\x02" and "\x03"
    // separate the streams and the tail in the same way.
    const std::string head = "Plain head\x01";
    const std::string zlib = testing::zlibStream("first, \"q\"\x01second part");
    const std::string gzip = testing::gzipMember("in gzip, too");
    const std::string in = dir.write("mixed.bin", head + zlib + "\x02" + gzip + "\x03tail words");
    // These are file offsets. Each stream begins one byte after the end of the previous part.
    const std::size_t zlibAt = head.size();
    const std::size_t gzipAt = zlibAt + zlib.size() + 1;
    const std::size_t tailAt = gzipAt + gzip.size() + 1;
    const std::string script = dir.write("read.py", R"(import csv, json, sys
kind, path = sys.argv[1], sys.argv[2]
with open(path, newline='', encoding='utf-8') as f:
    if kind == 'csv':
        rows = list(csv.reader(f))
        assert rows[0] == ['offset', 'encoding', 'length', 'text', 'inflated_offset', 'container'], rows[0]
        records = [(int(r[0]), r[1], int(r[2]), r[3], int(r[4]) if r[4] else None, r[5]) for r in rows[1:]]
    else:
        records = [(o['offset'], o['encoding'], o['length'], o['text'], o['inflated_offset'], o['container'])
                   for o in map(json.loads, f)]
for record in records:
    print('%d|%s|%d|%r|%s|%s' % record)
)");
    // Decoded strings carry their stream's file offset and their place inside the inflated bytes.
    // "first, \"q\"" is 10 bytes plus the "\x01", so "second part" is at 11. Plain strings have
    // None (an empty CSV cell, JSON null) and the container "file".
    const std::string expected = "0|s|10|'Plain head'|None|file\n" +
                                 std::to_string(zlibAt) + "|s|10|'first, \"q\"'|0|zlib\n" +
                                 std::to_string(zlibAt) + "|s|11|'second part'|11|zlib\n" +
                                 std::to_string(gzipAt) + "|s|12|'in gzip, too'|0|gzip\n" +
                                 std::to_string(tailAt) + "|s|10|'tail words'|None|file\n";
    for (const char* format : {"csv", "json"}) {
        SCOPED_TRACE(format);
        const std::string out = (dir.path() / (std::string("out.") + format)).string();
        const Ran wrote = scan({"--strings", "-z", "--printable", std::string("--format=") + format, "-o", out, in});
        ASSERT_EQ(wrote.end.exitCode, 0) << wrote.err;
        EXPECT_EQ(wrote.err, "");
        const Ran read = runProgram(python, {script, format, out});
        EXPECT_EQ(read.end.exitCode, 0) << read.err;
        EXPECT_EQ(read.out, expected);
    }
    // The text format keeps its layout; -t writes the same offsets.
    const Ran text = scan({"--strings", "-z", "--printable", "-t", "d", in});
    // The lambda pads the offset to seven columns, like -t d, so the text format shows the same
    // file offsets as the records.
    const auto line = [](std::size_t offset, const std::string& string) {
        std::string out = std::to_string(offset);
        out.insert(0, 7 - out.size(), ' ');
        out += ' ';
        out += string;
        out += '\n';
        return out;
    };
    EXPECT_EQ(text.out, line(0, "Plain head") + line(zlibAt, "first, \"q\"") + line(zlibAt, "second part") +
                            line(gzipAt, "in gzip, too") + line(tailAt, "tail words"));
}

}  // namespace
}  // namespace quarrow

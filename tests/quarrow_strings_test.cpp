// quarrow-strings against GNU strings, both run as `strings` in the same
// folder: standard output, standard error and exit status byte for byte over
// a table of options and inputs (real programs and libraries, ELF files of
// both classes and byte orders, PE32 and PE32+ images, random bytes, UTF-16,
// UTF-32 and UTF-8 text in every encoding and -U display, an empty file,
// standard input, several files, missing and unreadable ones), at one
// thread, at two, and at seven with pages of a few hundred bytes; -U
// highlight on a terminal; its command-line faults; and -r over a tree with
// a link loop, an unreadable folder, a FIFO and a socket.
#include "support/named_run.h"
#include "support/object_files.h"
#include "support/temp_file.h"
#include "support/utf16_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace quarrow {
namespace {

using testing::le;
using testing::be;

using testing::ElfSection;
using testing::Finished;
using testing::Launch;
using testing::PeSection;

const std::string kQuarrowStrings = std::string(QUARROW_BIN_DIR) + "/quarrow-strings";
const std::string kGnuStrings = "/usr/bin/strings";
const std::string kLibrary = "/usr/lib/x86_64-linux-gnu/libc.so.6";

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

std::string elfSample(bool wide, bool big)
{
    return testing::elfFile(
        {
            {".text", 1, 6, "code words here\x01" + std::string("loaded text one")},
            {".comment", 1, 0, "not loaded comment"},
            {".rodata", 1, 2, std::string("read only data\0second string\0tab\there", 38)},
            {".bss", 8, 3, "never read bss"},
            {".note.x", 7, 2, "a loaded note"},
            {".empty", 1, 2, ""},
            {".data", 1, 3, le("wide data text") + "plain data text"},
        },
        wide, big);
}

std::string peSample(bool plus)
{
    return testing::peFile(
        {
            {".text", 0x60000020, "code in the text section"},
            {".rdata", 0x40000040, std::string("read only\0strings of pe", 23)},
            {".bss", 0xc0000080, "uninitialized but present"},
            {".debug_info", 0x42000040, "debugging strings skipped"},
            {".rsrc", 0x40000040, le("resource text")},
            {".short", 0x40000040, "virtual size cuts this section short", 20},
            {".nothing", 0x00000000, "no contents flags here"},
        },
        plus);
}

std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = static_cast<char>(rng());
    // Some text among the noise, in each encoding.
    for (std::size_t at = 100; at + 64 < size; at += 997) {
        const std::string word = "word" + std::to_string(at);
        const std::string forms[] = {word, le(word), be(word)};
        const std::string& form = forms[at % 3];
        out.replace(at, form.size(), form);
    }
    return out;
}

// Text with UTF-8 sequences of every length between ASCII letters, and the
// sequences GNU's -U takes apart: overlong, surrogate, out of range, lone
// continuation bytes, and sequences cut short by ASCII, by another lead byte
// and by the end of the file; line ends, vertical tabs, form feeds and
// carriage returns inside runs for -w.
std::string utf8Sample()
{
    return "\x01" "caf\xc3\xa9 cr\xc3\xa8me\x02price 10\xe2\x82\xac each\x03smile \xf0\x9f\x98\x80 now\x04"
           "\xc3\xa9\xc3\xa8\xc3\xa0\xc3\xb9\x05\xe4\xb8\xad\xe6\x96\x87\x06"
           "over\xc0\xaflong\x07" "also\xe0\x80\xafover\x08surro\xed\xa0\x80gate\x0e"
           "big\xf4\x90\x80\x80past\x0ehigh\xf8\x88\x80\x80\x80" "five\x0e\xfe\xff"
           "lone\x80\xbf" "cont\x0e" "cut\xc3short\x0etwo\xe2\x82" "cut\x0ethree\xf0\x9f\x98gone\x0e"
           "lead\xc3\xc3\xa9" "again\x0e"
           "line one\nline two\r\nvertical\vfeed\fend\x0e\xe2\x82\xac\n\xe2\x82\xac\t\xc3\xa9\x0e"
           "at the end \xe2\x82";
}

std::string utf32(std::string_view s, bool big)
{
    std::string out;
    for (char c : s) {
        const std::string unit = big ? std::string("\0\0\0", 3) + c : c + std::string("\0\0\0", 3);
        out += unit;
    }
    return out;
}

// UTF-32 text both ways at odd offsets, next to UTF-16 and with units of
// 128 and up, tab and line ends.
std::string wide32Sample()
{
    return "\x01" + utf32("little thirty-two", false) + "\x02\x03" + utf32("big thirty-two", true) + "\xff" +
           utf32("odd\tin\nlines\r\n", false) + "\x07" + utf32("caf\xe9 \xe8 wide", false) + le("sixteen bits") +
           utf32("ab", true) + std::string("\x01\0\0", 3) + utf32("xyzw", true) + std::string(5, '\0') +
           utf32("tail", false);
}

// What a program writes to standard output when that is a terminal (a
// pseudo-terminal here, so line ends arrive as CR LF), its standard input
// and error on /dev/null.
std::string runOnTerminal(const std::string& program, std::vector<std::string> args, const std::string& folder)
{
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
        return "no pseudo-terminal";
    const std::string side = ::ptsname(terminal);
    args.insert(args.begin(), "strings");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int out = ::open(side.c_str(), O_RDWR);
        const int none = ::open("/dev/null", O_RDWR);
        if (out < 0 || none < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(126);
        ::dup2(none, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(none, STDERR_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    std::string out;
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 20000) != 1)
            break;  // hung: the comparison fails
        char buffer[4096];
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got <= 0)
            break;  // EIO once the program has closed its side
        out.append(buffer, static_cast<std::size_t>(got));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(terminal);
    return out;
}

class QuarrowStringsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new testing::TempDir;
        const auto put = [](const std::string& name, const std::string& bytes) {
            std::ofstream(dir_->path() / name, std::ios::binary) << bytes;
        };
        put("elf64le.o", elfSample(true, false));
        put("elf64be.o", elfSample(true, true));
        put("elf32le.o", elfSample(false, false));
        put("elf32be.o", elfSample(false, true));
        put("pe64.exe", peSample(true));
        put("pe32.exe", peSample(false));
        put("random.bin", randomBytes(200000, 7));
        put("utf16.bin", "\x01" + le("little endian text at an odd offset") + "\x02" +
                             be("big endian text") + "\xff" + le(std::string(3000, 'W')));
        put("empty", "");
        put("utf8.bin", utf8Sample());
        put("wide32.bin", wide32Sample());
        // A run longer than the 1 Mi characters a long run is gathered in.
        put("long.bin", "\x01" + std::string((1u << 20) + 4321, 'L') + "\x02tail text\x03");
        std::filesystem::create_directory(dir_->path() / "folder");
        std::filesystem::permissions(dir_->path(), std::filesystem::perms(0755));
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    static std::string folder() { return dir_->path().string(); }

    Finished run(const std::string& program, const std::vector<std::string>& args, Launch launch = {})
    {
        launch.argv0 = "strings";
        launch.folder = folder();
        return testing::runNamed(program, args, launch, scratch_.path().string());
    }

    // Runs both and expects the same three answers; `environment` and
    // `extra` (options only quarrow-strings knows) go to quarrow-strings.
    void expectSame(const std::vector<std::string>& args, Launch launch = {},
                    const std::vector<std::vector<std::string>>& variants = {{}})
    {
        const Finished gnu = run(kGnuStrings, args, launch);
        ASSERT_TRUE(gnu.finished);
        for (const auto& variant : variants) {
            std::vector<std::string> ours = variant;
            Launch ourLaunch = launch;
            // "PAGE=N" in a variant: pages of N bytes.
            if (!ours.empty() && ours.front().starts_with("PAGE=")) {
                ourLaunch.environment.push_back("QUARROW_PAGE_SIZE=" + ours.front().substr(5));
                ours.erase(ours.begin());
            }
            ours.insert(ours.end(), args.begin(), args.end());
            SCOPED_TRACE(::testing::PrintToString(ours));
            const Finished quarrow = run(kQuarrowStrings, ours, ourLaunch);
            ASSERT_TRUE(quarrow.finished);
            EXPECT_EQ(quarrow.exitCode, gnu.exitCode);
            EXPECT_EQ(quarrow.err, gnu.err);
            EXPECT_TRUE(quarrow.out == gnu.out) << "standard output differs: " << quarrow.out.size() << " bytes, GNU "
                                                << gnu.out.size();
        }
    }

    void expectTableSame(const std::vector<std::string>& optionSets, const std::vector<std::string>& inputSets,
                         const std::vector<std::vector<std::string>>& threadings);
    void expectTableSame(const std::vector<std::string>& optionSets, const std::vector<std::string>& inputSets);

    static inline testing::TempDir* dir_ = nullptr;
    testing::TempDir scratch_;
};

// Thread counts and page sizes every table case runs at: the output must be
// the same whatever they are.
const std::vector<std::vector<std::string>> kThreadings = {
    {"-j", "1"},
    {"-j", "2"},
    {"PAGE=997", "-j", "7"},
};

const std::vector<std::string> kOptionSets = {
    "",      "-d",         "-f -o",               "-n 1",            "-3 -t d", "-t x", "-e l", "-e b -n 10",
    "-e l -t x -n 3", "-s ::", "-f -t d -d", "--bytes=6 --radix=x", "-T elf32-big -d", "-d -",
};

// Every option set with every input set, at every threading given.
void QuarrowStringsTest::expectTableSame(const std::vector<std::string>& optionSets,
                                         const std::vector<std::string>& inputSets,
                                         const std::vector<std::vector<std::string>>& threadings)
{
    for (const std::string& options : optionSets) {
        for (const std::string& inputs : inputSets) {
            std::vector<std::string> args = words(options);
            for (const std::string& input : words(inputs))
                args.push_back(input);
            SCOPED_TRACE("strings " + options + " " + inputs);
            expectSame(args, {}, threadings);
        }
    }
}

void QuarrowStringsTest::expectTableSame(const std::vector<std::string>& optionSets,
                                         const std::vector<std::string>& inputSets)
{
    expectTableSame(optionSets, inputSets, kThreadings);
}

TEST_F(QuarrowStringsTest, ObjectFilesMatchGnuStrings)
{
    // What tells object files apart: -d, and with it offsets, names, "-".
    expectTableSame({"", "-d", "-f -o", "-e l -t x -n 3", "-f -t d -d", "-T elf32-big -d", "-d -", "-d -s ::"},
                    {"elf64le.o", "elf64be.o", "elf32le.o", "elf32be.o", "pe64.exe", "pe32.exe"});
}

TEST_F(QuarrowStringsTest, OtherFilesAndSeveralMatchGnuStrings)
{
    expectTableSame(kOptionSets, {"random.bin", "utf16.bin", "empty", "random.bin pe64.exe elf32be.o",
                                  "nosuch random.bin", "folder empty"});
}

// The large inputs with fewer options, to keep the test quick.
TEST_F(QuarrowStringsTest, LargeFilesMatchGnuStrings)
{
    expectTableSame({"", "-d -t x", "-e l", "-f -n 12 -t d", "-e b -s ::"}, {"long.bin", kLibrary});
}

// Object files whose tables are odd: what GNU strings -d then scans and says.
TEST_F(QuarrowStringsTest, OddObjectFilesMatchGnuStrings)
{
    const auto put = [](const std::string& name, const std::string& bytes) {
        std::ofstream(dir_->path() / name, std::ios::binary) << bytes;
    };
    ElfSection past(".past", 1, 2, "loaded past the end");
    past.size = 1u << 20;
    ElfSection far(".far", 1, 2, "starts past the end");
    far.offset = 1u << 24;
    ElfSection unloadedPast(".notes", 1, 0, "not loaded, past the end");
    unloadedPast.size = 1u << 20;
    put("past.o", testing::elfFile({{".data", 1, 2, "good data text"}, past, far, unloadedPast}, true, false));
    put("unloaded-past.o", testing::elfFile({{".data", 1, 2, "good data text"}, unloadedPast}, false, true));
    put("nothing-loaded.o", testing::elfFile({{".comment", 1, 0, "only a comment"}}, true, false));
    put("core", testing::elfFile({{".data", 1, 2, "core data text"}}, true, false, 4));
    std::string corrupt = testing::elfFile({{".data", 1, 2, "names lost text"}}, true, false);
    corrupt[0x3e] = 9;  // the section names' index, past the table
    put("corrupt-names.o", corrupt);
    std::string tooMany = testing::peFile({{".data", 0x40000040, "pe data text"}}, true);
    tooMany[0x80 + 24 + 108] = 17;  // data directories
    put("too-many-directories.exe", tooMany);
    std::string arm = testing::peFile({{".data", 0x40000040, "arm data text"}}, true);
    arm[0x84] = '\x64';
    arm[0x85] = '\xaa';
    put("arm64.exe", arm);
    for (const std::string name : {"past.o", "unloaded-past.o", "nothing-loaded.o", "core", "corrupt-names.o",
                                   "too-many-directories.exe", "arm64.exe"}) {
        SCOPED_TRACE(name);
        expectSame({"-d", "-t", "x", name}, {}, {{"-j", "1"}, {"PAGE=64", "-j", "3"}});
    }
}

TEST_F(QuarrowStringsTest, StandardInputIsReadWhenNoFileIsNamed)
{
    for (const std::string options : {"", "-f -t x", "-e l -n 2", "-d", "-e B -t x", "-U e -t d -w"}) {
        SCOPED_TRACE(options);
        Launch launch;
        launch.stdinPath = folder() + "/utf16.bin";
        expectSame(words(options), launch, kThreadings);
    }
}

TEST_F(QuarrowStringsTest, CommandLineFaultsMatchGnuStrings)
{
    const std::vector<std::string> faults = {
        "--bogus random.bin", "-q", "-n", "--bytes", "-n 0 random.bin", "-n abc random.bin", "-n 4x random.bin",
        "-t q random.bin",    "-t xx random.bin", "-e q random.bin", "-e ss random.bin", "-U q random.bin",
        "-U show random.bin", "-5n3 random.bin",  "-a5 random.bin", "-0 random.bin", "-",  "-- -",
        "--help=3",           "--data=3 random.bin", "-s", "-T",
        // Numbers as GNU strings reads them: any base, low 32 bits, signs.
        "-n 0x10 random.bin", "-n 010 random.bin", "-n +5 random.bin", "-n -4294967290 random.bin",
        "-n 4294967296 random.bin", "-2 -0 random.bin", "-5 -n 3 random.bin", "-n 3 -12 random.bin",
        // getopt's long-option abbreviations, and operands after options.
        "--by=2 random.bin", "--r=x random.bin", "--t=x random.bin", "random.bin -n 12", "-- -n random.bin",
    };
    for (const std::string& fault : faults) {
        SCOPED_TRACE("strings " + fault);
        expectSame(words(fault));
    }
    // POSIXLY_CORRECT: options end at the first operand.
    Launch posix;
    posix.environment = {"POSIXLY_CORRECT=1"};
    for (const std::string args : {"random.bin -n 12", "--r x -t d empty -f", "-f -- -n random.bin"}) {
        SCOPED_TRACE("POSIXLY_CORRECT=1 strings " + args);
        expectSame(words(args), posix);
    }
}

TEST_F(QuarrowStringsTest, OptionsFromAFileAreReadAsGnuStringsReadsThem)
{
    std::ofstream(dir_->path() / "options") << "-n 6 'random.bin' \"-t\"\nx\n";
    std::ofstream(dir_->path() / "loop") << "@loop\n";
    for (const std::string args : {"@options", "-f @options empty", "@missing random.bin", "@folder random.bin",
                                   "@loop random.bin"}) {
        SCOPED_TRACE("strings " + args);
        expectSame(words(args));
    }
}

TEST_F(QuarrowStringsTest, UnreadableFilesAreReportedAsGnuStringsReportsThem)
{
    const auto locked = dir_->path() / "locked.bin";
    std::ofstream(locked) << "secret text";
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::filesystem::create_directory(dir_->path() / "closed");
    std::filesystem::permissions(dir_->path() / "closed", std::filesystem::perms::none);
    Launch nobody;
    nobody.asNobody = true;
    for (const std::string args : {"locked.bin random.bin", "-d locked.bin", "closed/x random.bin"}) {
        SCOPED_TRACE("strings " + args);
        expectSame(words(args), nobody, kThreadings);
    }
    std::filesystem::remove(locked);
    std::filesystem::permissions(dir_->path() / "closed", std::filesystem::perms::owner_all);
    std::filesystem::remove(dir_->path() / "closed");
}

TEST_F(QuarrowStringsTest, HelpAndVersionSayWhatTheProgramIs)
{
    const Finished help = run(kQuarrowStrings, {"--help"});
    const Finished gnuHelp = run(kGnuStrings, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // GNU strings' text, with the additions before "@<file>".
    const std::size_t additions = help.out.find("  -j --threads=<number>");
    ASSERT_NE(additions, std::string::npos);
    EXPECT_EQ(help.out.substr(0, additions), gnuHelp.out.substr(0, additions));
    EXPECT_NE(help.out.find("  -r --recursive"), std::string::npos);
    const Finished version = run(kQuarrowStrings, {"-v"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("quarrow-strings ", 0), 0u);
}

// GNU strings' 8-bit, 32-bit and whitespace runs and its -U displays, at one
// and two threads; then with tiny pages, cut only where no such run goes on
// (not inside a UTF-8 sequence, nor between the bytes of a 32-bit unit).
// -U inputs stay small: GNU strings 2.40 -U crashes on inputs of about 1 MB.
TEST_F(QuarrowStringsTest, EightBitWideAndUnicodeRunsMatchGnuStrings)
{
    expectTableSame({"-e S", "-e B", "-e L", "-w", "-w -s ::", "-U x", "-U e", "-U i", "-U h", "-U l -t x",
                     "-U locale -n 2 -t d", "-U e -e l -f", "-U x -w -n 3 -t o", "-e S -w -n 1 -t x",
                     "-e L -w -t x -n 2", "-e B -d -t d", "-U e -d -t x", "-U default -e B"},
                    {"utf8.bin", "wide32.bin", "random.bin", "empty utf8.bin elf64le.o wide32.bin"},
                    {{"-j", "1"}, {"-j", "2"}});
    expectTableSame({"-e S -t x", "-e L", "-e B -n 2", "-w", "-w -s ::", "-U e -t x", "-U i", "-U l -t d",
                     "-U x -w -n 3 -t o", "-e S -w -n 1 -t x", "-e L -w -t x -n 2", "-U default -e B"},
                    {"random.bin", "utf8.bin wide32.bin"}, {{"PAGE=97", "-j", "7"}, {"PAGE=13", "-j", "2"}});
}

// -U highlight colours the sequences only on a terminal (the table above
// writes to files, where it is -U escape).
TEST_F(QuarrowStringsTest, HighlightIsColouredOnATerminalAsByGnuStrings)
{
    for (const std::string options : {"-U h -t x", "-U highlight -e l -f"}) {
        SCOPED_TRACE(options);
        std::vector<std::string> args = words(options);
        args.push_back("utf8.bin");
        const std::string gnu = runOnTerminal(kGnuStrings, args, folder());
        ASSERT_NE(gnu.find("\033[31;47m\\u00e9\033[0m"), std::string::npos);
        for (const std::string threads : {"1", "2"}) {
            std::vector<std::string> ours = {"-j", threads};
            ours.insert(ours.end(), args.begin(), args.end());
            EXPECT_EQ(runOnTerminal(kQuarrowStrings, ours, folder()), gnu);
        }
    }
}

// -r: files in name order, depth first; a link loop reported once with -L
// and not followed without it; an unreadable folder reported, the walk goes
// on, exit status 1; a FIFO and a socket skipped without blocking.
TEST_F(QuarrowStringsTest, RecursiveWalkEndsReportsAndGoesOn)
{
    testing::TempDir tree;
    std::filesystem::permissions(tree.path(), std::filesystem::perms(0755));
    const auto root = tree.path() / "t";
    std::filesystem::create_directories(root / "b" / "deep");
    std::filesystem::create_directories(root / "closed");
    std::ofstream(root / "a.txt") << "first file text";
    std::ofstream(root / "b" / "one.bin") << "second file text";
    std::ofstream(root / "b" / "deep" / "two.bin") << randomBytes(5000, 3);
    std::ofstream(root / "closed" / "hidden.txt") << "never read text";
    std::ofstream(root / "z.txt") << "last file text";
    std::filesystem::create_directory_symlink("..", root / "b" / "loop");
    std::filesystem::create_symlink("a.txt", root / "link-to-a");
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (root / "socket").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::filesystem::permissions(root / "closed", std::filesystem::perms::none);

    Launch nobody;
    nobody.asNobody = true;
    nobody.argv0 = "strings";
    nobody.folder = tree.path().string();
    const std::vector<std::string> files = {"t/a.txt", "t/b/deep/two.bin", "t/b/one.bin", "t/z.txt"};
    std::vector<std::string> gnuArgs = {"-f"};
    gnuArgs.insert(gnuArgs.end(), files.begin(), files.end());
    const Finished gnu = testing::runNamed(kGnuStrings, gnuArgs, nobody, scratch_.path().string());

    for (const auto& variant : kThreadings) {
        std::vector<std::string> args = variant;
        Launch launch = nobody;
        if (args.front().starts_with("PAGE=")) {
            launch.environment.push_back("QUARROW_PAGE_SIZE=" + args.front().substr(5));
            args.erase(args.begin());
        }
        SCOPED_TRACE(::testing::PrintToString(args));
        std::vector<std::string> plain = args;
        plain.insert(plain.end(), {"-f", "-r", "t"});
        const Finished walked = testing::runNamed(kQuarrowStrings, plain, launch, scratch_.path().string());
        ASSERT_TRUE(walked.finished);
        EXPECT_EQ(walked.exitCode, 1);
        EXPECT_EQ(walked.out, gnu.out);
        EXPECT_EQ(walked.err, "strings: t/closed: Permission denied\n");

        std::vector<std::string> following = args;
        following.insert(following.end(), {"-f", "-r", "-L", "t"});
        const Finished linked = testing::runNamed(kQuarrowStrings, following, launch, scratch_.path().string());
        ASSERT_TRUE(linked.finished);
        EXPECT_EQ(linked.exitCode, 1);
        EXPECT_EQ(linked.err,
                  "strings: warning: t/b/loop: recursive directory loop\n"
                  "strings: t/closed: Permission denied\n");
        // The link to a.txt is followed and scanned where it lies in the walk.
        EXPECT_NE(linked.out.find("t/link-to-a: first file text\n"), std::string::npos);
    }
    ::close(sock);
    std::filesystem::permissions(root / "closed", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace quarrow

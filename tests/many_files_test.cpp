// quarrow-scan over several files, folders and threads: each file's output is
// what the file alone gives, in the order the files are named; -f and the
// path field name the file; the thread count and the page size change
// nothing; a file or folder that cannot be read is reported and the others
// still run.
#include "support/named_run.h"
#include "support/temp_file.h"
#include "support/utf16_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>

namespace quarrow {
namespace {

using testing::le;

using testing::Finished;
using testing::Launch;

// Every scan() call launches this program from the build's binary folder.
const std::string kProgram = std::string(QUARROW_BIN_DIR) + "/quarrow-scan";

// The output depends only on the seed, because mt19937 is seeded with it. About one step in three
// appends a word of 2 to 11 lowercase letters, either passed through le together with " and more"
// or followed by ". ". The other steps append one random byte.
std::string mixedBytes(std::size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string out;
    while (out.size() < size) {
        if (rng() % 3 == 0) {
            std::string word;
            for (auto n = 2 + rng() % 10; n > 0; --n)
                word += static_cast<char>('a' + rng() % 26);
            out += rng() % 2 ? le(word + " and more") : word + ". ";
        } else {
            out += static_cast<char>(rng());
        }
    }
    // The last word can run past size, so the text is cut to exactly size bytes; that word may end
    // part way through.
    out.resize(size);
    return out;
}

// Each test gets a fresh dir_ holding the four files below, plus a separate scratch_ folder that
// runNamed receives.
class ManyFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Others get read and search rights on the folder, because the folder test runs the
        // program with asNobody set and it still has to enter the folder.
        std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
        // The inputs are two mixed files of different sizes, one short text, and one file of zero
        // bytes.
        put("one.bin", mixedBytes(40000, 1));
        put("two.bin", "Hello, world. foo bar");
        put("three.bin", mixedBytes(70000, 3));
        put("empty", "");
    }

    void put(const std::string& name, const std::string& bytes)
    {
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before any scan runs.
        std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
    }

    Finished scan(const std::vector<std::string>& args, Launch launch = {})
    {
        // Names in args such as "two.bin" are relative to dir_. This line overwrites any folder
        // already set in the Launch passed in.
        launch.folder = dir_.path().string();
        return testing::runNamed(kProgram, args, launch, scratch_.path().string());
    }

    testing::TempDir dir_;
    testing::TempDir scratch_;
};

// "PAGE=N" first: pages of N bytes.
Launch threading(std::vector<std::string>& args)
{
    Launch launch;
    // Only a leading "PAGE=N" is taken. For example "PAGE=333" becomes QUARROW_PAGE_SIZE=333 in
    // the environment (substr(5) drops "PAGE="), and it is erased from args so the program never
    // sees it.
    if (!args.empty() && args.front().starts_with("PAGE=")) {
        launch.environment.push_back("QUARROW_PAGE_SIZE=" + args.front().substr(5));
        args.erase(args.begin());
    }
    return launch;
}

TEST_F(ManyFilesTest, SeveralFilesGiveEachFilesOutputInOrderWhateverTheThreads)
{
    // one.bin is named twice and the empty file sits in the middle, so a repeat and a zero-length
    // file are both covered.
    const std::vector<std::string> files = {"one.bin", "two.bin", "empty", "three.bin", "one.bin"};
    const std::vector<std::string> modes[] = {
        {},
        {"-s", " .", "-w", "30", "-t", "x"},
        {"--strings"},
        {"--strings", "-e", "all", "-t", "d", "-n", "3"},
        {"--strings", "--printable", "-e", "l"},
    };
    for (const auto& mode : modes) {
        // The baseline for this mode is each file scanned alone, with the stdout of each run
        // joined in the same order.
        std::string alone;
        for (const std::string& file : files) {
            std::vector<std::string> args = mode;
            args.push_back(file);
            const Finished one = scan(args);
            ASSERT_EQ(one.exitCode, 0);
            alone += one.out;
        }
        // The loop variable is a copy, because threading erases the PAGE= element from it. The
        // page sizes 333 and 61 are small enough to cut the 40000- and 70000-byte files into many
        // pages.
        for (std::vector<std::string> variant :
             {std::vector<std::string>{"-j", "1"}, {"-j", "2"}, {"PAGE=333", "-j", "7"}, {"PAGE=61", "-j", "3"}}) {
            Launch launch = threading(variant);
            std::vector<std::string> args = variant;
            args.insert(args.end(), mode.begin(), mode.end());
            args.insert(args.end(), files.begin(), files.end());
            SCOPED_TRACE(::testing::PrintToString(args));
            const Finished all = scan(args, launch);
            EXPECT_EQ(all.exitCode, 0);
            EXPECT_EQ(all.err, "");
            // EXPECT_TRUE with == makes a failure print only the two sizes, not two outputs of
            // over 110 KB.
            EXPECT_TRUE(all.out == alone) << all.out.size() << " bytes against " << alone.size();
        }
    }
}

TEST_F(ManyFilesTest, TheFileIsNamedBeforeEachRowOrStringAndInEveryRecord)
{
    // With -t x the offsets are in hex: in "Hello, world. foo bar", "foo" starts at byte 14,
    // printed as e, and "bar" starts at 18, printed as 12. The CSV header appears once for two
    // files, and the path is in every record even without -f.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-f", "-w", "5", "two.bin"}, "two.bin: Helloworld\ntwo.bin: foobar\n"},
        {{"-f", "-t", "d", "-s", " ", "-w", "5", "two.bin"}, "two.bin:       0 Hello \ntwo.bin:       7 world \n"
                                                             "two.bin:      14 foo bar\n"},
        {{"--strings", "-f", "-t", "x", "-n", "3", "two.bin", "empty", "two.bin"},
         "two.bin:       0 Hello\ntwo.bin:       7 world\ntwo.bin:       e foo\ntwo.bin:      12 bar\n"
         "two.bin:       0 Hello\ntwo.bin:       7 world\ntwo.bin:       e foo\ntwo.bin:      12 bar\n"},
        {{"--strings", "-n", "5", "--format=csv", "two.bin", "two.bin"},
         "offset,encoding,length,text,path\r\n0,s,5,\"Hello\",\"two.bin\"\r\n7,s,5,\"world\",\"two.bin\"\r\n"
         "0,s,5,\"Hello\",\"two.bin\"\r\n7,s,5,\"world\",\"two.bin\"\r\n"},
        {{"--strings", "-n", "5", "--format=json", "-f", "two.bin"},
         "{\"offset\":0,\"encoding\":\"s\",\"length\":5,\"text\":\"Hello\",\"path\":\"two.bin\"}\n"
         "{\"offset\":7,\"encoding\":\"s\",\"length\":5,\"text\":\"world\",\"path\":\"two.bin\"}\n"},
        {{"--strings", "-n", "5", "-z", "--format=csv", "-f", "two.bin"},
         "offset,encoding,length,text,inflated_offset,container,path\r\n0,s,5,\"Hello\",,file,\"two.bin\"\r\n"
         "7,s,5,\"world\",,file,\"two.bin\"\r\n"},
    };
    for (const auto& [args, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Finished ran = scan(args);
        EXPECT_EQ(ran.exitCode, 0);
        EXPECT_EQ(ran.err, "");
        EXPECT_EQ(ran.out, expected);
    }
}

TEST_F(ManyFilesTest, AFileThatCannotBeReadIsReportedAndTheOthersStillRun)
{
    const Finished two = scan({"--strings", "-n", "5", "two.bin"});
    // missing.bin sits between two readable files, so the test can check that the failure stops
    // neither the file after it nor the output of the one before.
    const Finished ran = scan({"--strings", "-n", "5", "two.bin", "missing.bin", "two.bin"});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.out, two.out + two.out);
    EXPECT_EQ(ran.err, "quarrow-scan: missing.bin: File not found\n");
    // One file alone keeps its message as it was.
    const Finished alone = scan({"--strings", "missing.bin"});
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_EQ(alone.err, "quarrow-scan: File not found\n");
}

TEST_F(ManyFilesTest, FoldersAreWalkedInNameOrderSkippingWhatCannotBeRead)
{
    const auto root = dir_.path() / "tree";
    std::filesystem::create_directories(root / "sub");
    std::filesystem::create_directories(root / "closed");
    std::filesystem::copy_file(dir_.path() / "two.bin", root / "b.bin");
    std::filesystem::copy_file(dir_.path() / "two.bin", root / "sub" / "a.bin");
    // x.bin sits inside the folder whose rights are removed below, so its text must never reach
    // stdout.
    std::ofstream(root / "closed" / "x.bin") << "hidden";
    // sub/up links back to tree itself. Without -L the walk does not follow it, so a.bin appears
    // only once. With -L the link is reported as a loop.
    std::filesystem::create_directory_symlink("..", root / "sub" / "up");
    // The expected stdout and stderr name no FIFO, so the walk must pass over it without a
    // message.
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0644), 0);
    std::filesystem::permissions(root / "closed", std::filesystem::perms::none);
    Launch nobody;
    nobody.asNobody = true;
    const Finished walked = scan({"--strings", "-n", "5", "-f", "-r", "tree"}, nobody);
    EXPECT_EQ(walked.exitCode, 1);
    // b.bin comes before the sub folder in name order, and a folder's files follow at the point
    // where the folder's name falls.
    EXPECT_EQ(walked.out, "tree/b.bin: Hello\ntree/b.bin: world\ntree/sub/a.bin: Hello\ntree/sub/a.bin: world\n");
    EXPECT_EQ(walked.err, "quarrow-scan: tree/closed: File access denied\n");
    const Finished linked = scan({"--strings", "-n", "5", "-r", "-L", "--format=csv", "tree"}, nobody);
    EXPECT_EQ(linked.exitCode, 1);
    EXPECT_EQ(linked.err,
              "quarrow-scan: tree/closed: File access denied\n"
              "quarrow-scan: tree/sub/up: recursive folder loop\n");
    EXPECT_NE(linked.out.find("0,s,5,\"Hello\",\"tree/sub/a.bin\"\r\n"), std::string::npos);
    // Owner rights are restored so the temporary folder and x.bin can be removed. EXPECT failures
    // do not return, so this line still runs after them.
    std::filesystem::permissions(root / "closed", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace quarrow

#include "io/buffered_writer.h"
#include "base/messages.h"
#include "results/result_save.h"
#include "support/temp_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quarrow {
namespace {

using testing::TempDir;


RowStore storeOf(const std::vector<std::string>& rows)
{
    RowStore store;
    for (const auto& r : rows)
        store.append(r, 0);
    return store;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The window's steps: create the file, show "busy", write, show "finished".
void saveAs(const RowStore& store, std::int64_t lastLine, const std::filesystem::path& path,
            std::vector<std::string>& shown)
{
    ResultSave save(path);
    shown.emplace_back("busy");
    save.writeRows(store, lastLine);
    shown.emplace_back("finished");
}

std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t openFileCount()
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator()));
}

enum class Target { NewFile, ExistingFile, DevFull, MissingFolder, Folder, OddName, PipeWithoutReader };

TEST(SaveTest, WritesTheRowsAndReportsFailures)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::int64_t lastLine;
        Target target;
        std::string bytes;  // the file afterwards; unchecked for /dev/full and failed creates
        std::vector<std::string> captions;
        const char* error;
    };
    const std::vector<std::string> finished = {"busy", "finished"};
    const std::vector<std::string> busy = {"busy"};
    const std::vector<std::string> unchanged = {};
    const Case cases[] = {
        {"seven bytes", {"abc", ""}, 1, Target::NewFile, "abc\r\n\r\n", finished, nullptr},
        {"replaces an existing file", {"x"}, 0, Target::ExistingFile, "x\r\n", finished, nullptr},
        {"stops at LastLine", {"a", "b", "c"}, 1, Target::NewFile, "a\r\nb\r\n", finished, nullptr},
        {"row 0 even when LastLine is -1", {"a", "b"}, -1, Target::NewFile, "a\r\n", finished, nullptr},
        {"before any scan keeps the old file", {}, 0, Target::ExistingFile, std::string(5000, 'o'), busy,
         "List index out of bounds (0)"},
        {"before any scan, new file", {}, 0, Target::NewFile, "", busy, "List index out of bounds (0)"},
        {"a missing row keeps the old file", {"a", "b"}, 2, Target::ExistingFile, std::string(5000, 'o'), busy,
         "List index out of bounds (2)"},
        {"after reset", {}, 3, Target::NewFile, "", busy, "List index out of bounds (0)"},
        {"keeps the lines before a missing row", {"a", "", "b"}, 4, Target::NewFile, "a\r\n\r\nb\r\n", busy,
         "List index out of bounds (3)"},
        {"device full", {"abc", ""}, 1, Target::DevFull, "", busy, "Disk full"},
        {"missing folder", {"abc"}, 0, Target::MissingFolder, "", unchanged, "File not found"},
        {"a folder", {"abc"}, 0, Target::Folder, "", unchanged, "File access denied"},
        {"name taken as typed", {"a"}, 0, Target::OddName, "a\r\n", finished, nullptr},
        {"pipe without reader fails, no hang", {"a"}, 0, Target::PipeWithoutReader, "", unchanged,
         "I/O error 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        std::filesystem::path path = dir.path() / "result.txt";
        switch (c.target) {
        case Target::NewFile:
            break;
        case Target::ExistingFile:
            dir.write("result.txt", std::string(5000, 'o'));
            break;
        case Target::DevFull:
            path = "/dev/full";
            break;
        case Target::MissingFolder:
            path = dir.path() / "missing" / "result.txt";
            break;
        case Target::Folder:
            path = dir.path();
            break;
        case Target::OddName:
            path = dir.path() / "~ $HOME * ?.txt";
            break;
        case Target::PipeWithoutReader:
            path = dir.path() / "pipe";
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        }
        const RowStore store = storeOf(c.rows);
        const std::size_t filesBefore = openFileCount();
        std::vector<std::string> shown;
        std::string error;
        try {
            saveAs(store, c.lastLine, path, shown);
        } catch (const Error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error ? c.error : "");
        EXPECT_EQ(shown, c.captions);
        EXPECT_EQ(openFileCount(), filesBefore) << "the file is left open";
        if (c.target != Target::DevFull && c.captions != unchanged) {
            EXPECT_EQ(readFile(path), c.bytes);
        }
        if (c.target == Target::NewFile || c.target == Target::ExistingFile) {
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"result.txt"}) << "a temporary file is left";
        }
    }
}

// Lines around and beyond the buffer's size, so every flush path runs.
TEST(SaveTest, LongAndManyRowsArriveWhole)
{
    const std::size_t buffer = BufferedWriter::kBufferSize;
    const std::vector<std::vector<std::string>> tables = {
        {std::string(buffer - 2, 'a'), "b"},
        {std::string(buffer - 1, 'a'), "b"},
        {"x", std::string(buffer, 'a'), std::string(3 * buffer + 7, 'c'), "", "y"},
        std::vector<std::string>(300'000, std::string(90, 'r')),
    };
    for (const auto& rows : tables) {
        const TempDir dir;
        const auto path = dir.path() / "out.txt";
        std::string expected;
        for (const auto& r : rows)
            expected += r + "\r\n";
        std::vector<std::string> shown;
        saveAs(storeOf(rows), static_cast<std::int64_t>(rows.size()) - 1, path, shown);
        EXPECT_TRUE(readFile(path) == expected) << rows.size() << " rows";
    }
}

// Replacing an existing file: the rows reach the file the name stands for,
// with its permissions, and a link keeps pointing at them.
TEST(SaveTest, ReplacingKeepsLinksAndPermissions)
{
    const TempDir dir;
    const auto file = dir.path() / "target.txt";
    dir.write("target.txt", "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const auto symlink = dir.path() / "link.txt";
    std::filesystem::create_symlink(file, symlink);
    const auto hardLink = dir.path() / "second-name.txt";
    std::vector<std::string> shown;

    saveAs(storeOf({"via link"}), 0, symlink, shown);
    EXPECT_TRUE(std::filesystem::is_symlink(symlink));
    EXPECT_EQ(readFile(file), "via link\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // A file with a second name is written in place, so both names see the rows.
    std::filesystem::create_hard_link(file, hardLink);
    saveAs(storeOf({"both names"}), 0, file, shown);
    EXPECT_EQ(readFile(hardLink), "both names\r\n");

    // A folder that takes no new file: the file is written directly.
    const auto locked = dir.path() / "locked";
    std::filesystem::create_directory(locked);
    dir.write("locked/kept.txt", "old");
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    saveAs(storeOf({"direct"}), 0, locked / "kept.txt", shown);
    EXPECT_EQ(readFile(locked / "kept.txt"), "direct\r\n");
    EXPECT_EQ(namesIn(locked), std::vector<std::string>{"kept.txt"});
    ::chmod(locked.c_str(), 0755);
}

// A write that fails half way (here the file size limit) leaves the file it
// was to replace as it was, and no temporary file beside it.
TEST(SaveTest, FailedWriteLeavesTheOldFileWhole)
{
    const TempDir dir;
    const auto file = dir.path() / "result.txt";
    const std::string old(3000, 'o');
    dir.write("result.txt", old);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int code = 1;
        try {
            saveAs(storeOf(std::vector<std::string>(5000, std::string(100, 'n'))), 4999, file,
                   *new std::vector<std::string>);
        } catch (const Error& e) {
            code = std::string(e.what()) == messages::ioMessage(EFBIG) ? 0 : 2;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail with the write's error";
    EXPECT_EQ(readFile(file), old);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"result.txt"});
}

// A read-only file system refuses like any other protection.
TEST(SaveTest, ReadOnlyFileSystemIsAccessDenied)
{
    EXPECT_EQ(messages::ioMessage(EROFS), "File access denied");
    EXPECT_EQ(messages::ioMessage(EACCES), "File access denied");
}

}  // namespace
}  // namespace quarrow

#include "messages.h"
#include "result_file.h"
#include "result_save.h"
#include "support/temp_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quarrow {
namespace {

using testing::TempDir;

// The window's road: create, show "busy", write, show "finished".
void saveResult(const RowStore& rows, std::int64_t lastLine, const std::filesystem::path& path,
                const std::function<void(std::string_view)>& caption)
{
    ResultSave save(path);
    caption("busy");
    save.writeRows(rows, lastLine);
    caption("finished");
}

RowStore storeOf(const std::vector<std::string>& rows)
{
    RowStore store;
    for (const auto& r : rows)
        store.append(r);
    return store;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
        {"before any scan", {}, 0, Target::ExistingFile, "", busy, "List index out of bounds (0)"},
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
            saveResult(store, c.lastLine, path, [&](std::string_view s) { shown.emplace_back(s); });
        } catch (const Error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error ? c.error : "");
        EXPECT_EQ(shown, c.captions);
        EXPECT_EQ(openFileCount(), filesBefore) << "the file is left open";
        if (c.target != Target::DevFull && c.captions != unchanged) {
            EXPECT_EQ(readFile(path), c.bytes);
        }
    }
}

// Lines around and beyond the buffer's size, so every flush path runs.
TEST(SaveTest, LongAndManyRowsArriveWhole)
{
    const std::size_t buffer = ResultFile::kBufferSize;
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
        saveResult(storeOf(rows), static_cast<std::int64_t>(rows.size()) - 1, path, [](std::string_view) {});
        EXPECT_TRUE(readFile(path) == expected) << rows.size() << " rows";
    }
}

}  // namespace
}  // namespace quarrow

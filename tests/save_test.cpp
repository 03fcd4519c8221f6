/*
 * Tests saving a store's rows to a file: each save opens a ResultSave on a path, then calls
 * writeRows up to a last line, and every row is written followed by CR LF. The cases check the
 * bytes written, the Error text thrown, the captions shown around the write, and that neither a
 * descriptor nor a temporary file is left behind. The replacing tests check that an existing file
 * keeps its links, mode, owner, ACL and extended attributes, and that a write failing half way
 * leaves the old contents whole. Tests needing root or a mount skip or do nothing where these are
 * refused, and forked children carry limits and user changes.
 */
#include "io/buffered_writer.h"
#include "base/messages.h"
#include "results/result_save.h"
#include "support/temp_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <grp.h>
#include <sys/mount.h>
#include <sys/xattr.h>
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
#include <tuple>
#include <vector>

namespace quarrow {
namespace {

using testing::TempDir;


// Every row begins at file offset 0; no test here reads the offsets, only the rows' text.
RowStore storeOf(const std::vector<std::string>& rows)
{
    RowStore store;
    for (const auto& r : rows)
        store.append(r, 0);
    return store;
}

// A path that cannot be opened gives an empty string, since both stream iterators then stand at
// the end.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The window's steps: create the file, show "busy", write, show "finished".
void saveAs(const RowStore& store, std::int64_t lastLine, const std::filesystem::path& path,
            std::vector<std::string>& shown)
{
    // The save is created before "busy" is shown, so a path that cannot be opened throws with
    // nothing shown, while an error from writeRows leaves "busy" as the last caption.
    ResultSave save(path);
    shown.emplace_back("busy");
    save.writeRows(store, lastLine);
    shown.emplace_back("finished");
}

// Sorted, so comparing with a one-name list catches any stray file whatever order the directory
// gives.
std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Counts the entries of /proc/self/fd, this process's open descriptors; the iterator's own
// descriptor is counted both before and after the save, so only a descriptor the save kept changes
// the count.
std::size_t openFileCount()
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator()));
}

// A fresh name, a name already holding 5000 'o' bytes, /dev/full, a name in a folder that does not
// exist, the folder itself, a name with shell characters, or a FIFO that no process reads.
enum class Target { NewFile, ExistingFile, DevFull, MissingFolder, Folder, OddName, PipeWithoutReader };

TEST(SaveTest, WritesTheRowsAndReportsFailures)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::int64_t lastLine;
        Target target;
        std::string bytes;  // the file afterwards; unchecked for /dev/full and failed creates
        // Both captions on success, "busy" alone when writeRows throws, none when creating the
        // save throws.
        std::vector<std::string> captions;
        // The expected Error text, or null for a save that succeeds.
        const char* error;
    };
    const std::vector<std::string> finished = {"busy", "finished"};
    const std::vector<std::string> busy = {"busy"};
    const std::vector<std::string> unchanged = {};
    // A lastLine of -1 still writes row 0, and an empty store reports index 0 whatever lastLine
    // is. Past the rows, the rows present are written and the first missing index is named: rows
    // a, "", b with lastLine 4 give three lines, then index 3. On an existing file, that error
    // leaves its 5000 bytes as they were.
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
        // /dev/full opens but refuses each write, so the error comes from writeRows, after "busy".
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
        // Opening this FIFO for writing must fail rather than wait for a reader that never comes.
        case Target::PipeWithoutReader:
            path = dir.path() / "pipe";
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        }
        const RowStore store = storeOf(c.rows);
        // Counted after the store is built, so only the save's own descriptors can change the
        // count.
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
        // Skipped for /dev/full, which cannot be read back, and where creating the save threw;
        // reading the FIFO would also wait for a writer.
        if (c.target != Target::DevFull && c.captions != unchanged) {
            EXPECT_EQ(readFile(path), c.bytes);
        }
        // Only saves named result.txt inside the folder can be checked for a leftover temporary
        // name this way.
        if (c.target == Target::NewFile || c.target == Target::ExistingFile) {
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"result.txt"}) << "a temporary file is left";
        }
    }
}

// Lines around and beyond the buffer's size, so every flush path runs.
TEST(SaveTest, LongAndManyRowsArriveWhole)
{
    // Rows of buffer−2 and buffer−1 bytes put the CR LF at or across the buffer's end, a row of
    // over three buffers cannot fit at all, and 300,000 rows of 92 bytes with CR LF make
    // 27,600,000 bytes and many flushes.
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
        // A plain comparison keeps a failure from printing both multi-megabyte strings.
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
    // A mode other than the default, so a save that made a new file would show a different one.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const auto symlink = dir.path() / "link.txt";
    std::filesystem::create_symlink(file, symlink);
    const auto hardLink = dir.path() / "second-name.txt";
    std::vector<std::string> shown;

    // Saving through the symlink must leave it a link, with the rows and the 0640 mode on the file
    // it points to.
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
    // The size limit and the ignored SIGXFSZ stay in the child, so the test process and later
    // tests keep their own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // 5000 rows of 102 bytes make 510,000 bytes, far past the 64 KiB limit; with SIGXFSZ
        // ignored the write returns EFBIG instead of killing the child.
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child's exit code: 0 when the save threw the write's own message, 2 for any other
        // Error, 1 when nothing was thrown.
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
    // Checked in the parent after the child ended: the old 3000 bytes remain and no temporary name
    // is left.
    EXPECT_EQ(readFile(file), old);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"result.txt"});
}

std::string attribute(const std::filesystem::path& file, const char* name)
{
    std::string value(256, '\0');
    // A missing attribute or a failed read gives a negative size and so an empty string.
    const ssize_t size = ::getxattr(file.c_str(), name, value.data(), value.size());
    value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    return value;
}

// An access ACL as the system keeps it: a version, then (tag, permissions, id)
// entries. Here the owner rw, user 1000 r, the group r-x, mask r-x, others none.
std::string accessAcl()
{
    std::string acl;
    // Appends the low `bytes` bytes of value, least significant first.
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl.push_back(static_cast<char>(value >> (8 * i)));
    };
    put(2, 4);
    const std::uint32_t none = 0xffffffff;
    for (const auto& [tag, permissions, id] : {std::tuple{0x01u, 6u, none}, {0x02u, 4u, 1000u}, {0x04u, 5u, none},
                                                {0x10u, 5u, none}, {0x20u, 0u, none}}) {
        // Each entry takes eight bytes: two for the tag, two for the permissions, four for the id.
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    }
    return acl;
}

// Root saving a user's file: the file stays the user's, with its set-group-id
// bit, its ACL and its extended attributes.
TEST(SaveTest, ReplacingKeepsOwnerModeAclAndAttributes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    const TempDir dir;
    const auto file = dir.path() / "users.txt";
    dir.write("users.txt", "old");
    // The file goes to another user, so a save by root that made a new file would leave it root's.
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    const std::string acl = accessAcl();
    if (::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0
        || ::setxattr(file.c_str(), "user.origin", "camera", 6, 0) != 0)
        GTEST_SKIP() << "the temporary folder keeps no ACLs or extended attributes";
    // Set after chown, which can clear the set-group-id bit of a group-executable file.
    ASSERT_EQ(::chmod(file.c_str(), 02750), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // Read after chmod, which can rewrite the ACL's mask entry, so the comparison is with what the
    // file holds just before the save.
    const std::string aclBefore = attribute(file, "system.posix_acl_access");
    ASSERT_FALSE(aclBefore.empty());
    std::vector<std::string> shown;

    saveAs(storeOf({"kept"}), 0, file, shown);
    EXPECT_EQ(readFile(file), "kept\r\n");
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(attribute(file, "system.posix_acl_access"), aclBefore);
    EXPECT_EQ(attribute(file, "user.origin"), "camera");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"users.txt"});
}

// Unmounts what a test mounted, whatever the test's end.
struct Mounted {
    std::filesystem::path at;
    // Whether the mount succeeded; only then does the destructor detach it, lazily, even if
    // something still uses it.
    bool ok;
    Mounted(const char* source, const std::filesystem::path& target, const char* type, unsigned long flags,
            const char* data)
        : at(target), ok(::mount(source, target.c_str(), type, flags, data) == 0)
    {
    }
    ~Mounted()
    {
        if (ok)
            ::umount2(at.c_str(), MNT_DETACH);
    }
};

// Where a rename cannot take the old file's place, the save writes over the
// old file as a direct save does, instead of failing.
TEST(SaveTest, WhereRenamingCannotReplaceTheFileItIsWrittenInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "building these folders needs root";
    const TempDir dir;
    // Lets the child, running as another user, reach the folders inside.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    std::vector<std::string> shown;

    {
        SCOPED_TRACE("another user's writable file in a sticky folder");
        const auto shared = dir.path() / "shared";
        std::filesystem::create_directory(shared);
        // In a sticky folder a user cannot rename over another user's file, so the child can write
        // the 0666 file but cannot replace it by renaming.
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        const auto file = shared / "roots.txt";
        dir.write("shared/roots.txt", "old");
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Groups and group id are dropped before the user id, since after setuid the child may
            // no longer change them; exit code 3 means the child could not become that user.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            int code = 0;
            try {
                ResultSave save(file);
                save.writeRows(storeOf({"by nobody"}), 0);
            } catch (const Error&) {
                code = 2;
            }
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed";
        EXPECT_EQ(readFile(file), "by nobody\r\n");
        EXPECT_EQ(namesIn(shared), std::vector<std::string>{"roots.txt"});
    }
    {
        SCOPED_TRACE("a file mounted over its name");
        const auto source = dir.path() / "source.txt";
        const auto target = dir.path() / "mounted.txt";
        dir.write("source.txt", "old");
        dir.write("mounted.txt", "hidden");
        // A rename cannot take the place of a bind-mounted name, so the rows must go through the
        // mount into the source file.
        const Mounted mounted(source.c_str(), target, nullptr, MS_BIND, nullptr);
        if (mounted.ok) {
            saveAs(storeOf({"through the mount"}), 0, target, shown);
            EXPECT_EQ(readFile(source), "through the mount\r\n");
        }
    }
    {
        SCOPED_TRACE("no room for a second copy");
        const auto small = dir.path() / "small";
        std::filesystem::create_directory(small);
        // A 1 MiB tmpfs holding a 700 KiB file has no room for a second full copy beside it.
        const Mounted mounted("quarrow-test", small, "tmpfs", 0, "size=1m");
        if (mounted.ok) {
            const auto file = small / "big.txt";
            dir.write("small/big.txt", std::string(700 * 1024, 'o'));
            const std::string row(1022, 'n');
            // 500 rows of 1022 bytes, each with CR LF, make exactly 512,000 bytes.
            saveAs(storeOf(std::vector<std::string>(500, row)), 499, file, shown);
            EXPECT_EQ(std::filesystem::file_size(file), 500u * 1024);
            EXPECT_EQ(namesIn(small), std::vector<std::string>{"big.txt"});
        }
    }
}

// A read-only file system refuses like any other protection.
TEST(SaveTest, ReadOnlyFileSystemIsAccessDenied)
{
    EXPECT_EQ(messages::ioMessage(EROFS), "File access denied");
    EXPECT_EQ(messages::ioMessage(EACCES), "File access denied");
}

}  // namespace
}  // namespace quarrow

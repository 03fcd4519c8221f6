// The window's state and commands without a window: scan, search, new
// search, save and reset, as outcomes and the state they leave.

#include "base/messages.h"
#include "results/result_save.h"
#include "support/compressed_fixtures.h"
#include "support/temp_file.h"
#include "core/window_core.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quarrow::core {
namespace {

using testing::TempDir;

// Copies rows 0 to rowCount()-1 into strings, so a whole scan result compares against a vector
// literal in one expectation.
std::vector<std::string> rowsOf(const WindowCore& core)
{
    std::vector<std::string> rows;
    for (std::int64_t i = 0; i < core.rows().rowCount(); ++i)
        rows.emplace_back(core.rows().row(i));
    return rows;
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps the "\r\n" line ends the save writes, so the bytes come back unchanged.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only the two limits are set, and every other field keeps ScanSettings' defaults; the last test
// relies on this when it scans again without lookInside.
ScanSettings settings(std::int32_t maxLines, std::int32_t lineWidth)
{
    ScanSettings s;
    s.limits.maxLines = maxLines;
    s.limits.lineWidth = lineWidth;
    return s;
}

// Scans `bytes` as a file; the outcome's failure text, or "" when none.
std::string scanBytes(WindowCore& core, const TempDir& dir, const std::string& bytes,
                      const ScanSettings& s = settings(30000, 80))
{
    // The file must be set before scan, which reads the file last set; each call writes the same
    // "input" name in dir.
    core.setSourceFile(dir.write("input", bytes));
    // Only Error is caught, so any other exception escapes and fails the test; "" means the scan
    // threw no Error.
    try {
        core.scan(s);
        return "";
    } catch (const Error& e) {
        return e.what();
    }
}

TEST(WindowCoreTest, ScanOutcomesAndLastLine)
{
    struct Case {
        const char* name;
        std::string bytes;
        ScanSettings settings;
        bool cancel;
        ScanEnd end;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"empty file", "", settings(30000, 80), false, ScanEnd::EndOfInput, {""}},
        {"three letters", "abc", settings(30000, 80), false, ScanEnd::EndOfInput, {"abc"}},
        {"line limit", "abcdef", settings(2, -21), false, ScanEnd::LineLimit, {"a", "b", "c", ""}},
        {"cancelled at the first check", "abc", settings(30000, 80), true, ScanEnd::Cancelled, {"abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WindowCore core;
        core.setSourceFile(dir.write("input", c.bytes));
        // The callback is asked whether to go on; returning false at its first call gives
        // Cancelled, yet the rows still hold "abc".
        const KeepScanning keep = [&](const ScanProgress&) { return !c.cancel; };
        EXPECT_EQ(core.scan(c.settings, keep), c.end);
        EXPECT_EQ(rowsOf(core), c.rows);
        // An empty file still yields one empty row, so LastLine is 0 rather than -1; in every case
        // it equals the last row index.
        EXPECT_EQ(core.LastLine(), static_cast<std::int64_t>(c.rows.size()) - 1);
        // The settings are recorded even for a cancelled scan; lineWidth is compared because the
        // line-limit case sets it to -21.
        ASSERT_TRUE(core.lastScanSettings());
        EXPECT_EQ(core.lastScanSettings()->limits.lineWidth, c.settings.limits.lineWidth);
    }
}

TEST(WindowCoreTest, AFailedOpenEmptiesTheRowsAndKeepsLastLine)
{
    TempDir dir;
    WindowCore core;
    // Width 2 ends "one" at the space, giving rows "one" and "two", so LastLine is 1 before the
    // failed opens.
    ASSERT_EQ(scanBytes(core, dir, "one two", settings(30000, 2)), "");
    ASSERT_EQ(core.LastLine(), 1);
    for (const auto& [path, message] : {std::pair<std::string, std::string>{(dir.path() / "missing").string(), "File not found"},
                                        {dir.path().string(), "File access denied"}}) {
        SCOPED_TRACE(path);
        core.setSourceFile(path);
        try {
            core.scan(settings(30000, 80));
            ADD_FAILURE() << "no failure";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), message);
        }
        // A failed open clears the rows but keeps LastLine and takes the new path, so LastLine can
        // exceed rowCount()-1 afterwards.
        EXPECT_EQ(core.rows().rowCount(), 0);
        EXPECT_EQ(core.LastLine(), 1);
        EXPECT_EQ(core.SourceFile(), path);
    }
}

// A user's road through search, new search, rescans and reset, with the
// outcome and state after each step.
TEST(WindowCoreTest, SearchWalksTheRowsAcrossScansAndReset)
{
    enum class Step { Scan, Search, NewSearch, Reset };
    struct Action {
        Step step;
        std::string arg;  // file bytes for Scan, text for Search
        SearchResult result = SearchResult::NotFound;
        std::int64_t row = -1;
        // The SearchStart expected after the step; Scan steps skip this check.
        std::int64_t searchStartAfter = 0;
        const char* error = nullptr;
    };
    using R = SearchResult;
    // Width 2: every word of three letters ends its row at the next space.
    const std::vector<Action> road = {
        {Step::Search, "a", R::StoppedAtOnce, -1, 0},  // before any scan
        {Step::Scan, "aaa bbb abc "},  // rows aaa, bbb, abc, "" (LastLine 3)
        {Step::Search, "b", R::Found, 1, 2},
        {Step::Search, "b", R::Found, 2, 3},
        {Step::Search, "b", R::NotFound, -1, 3},  // row 3 is examined and empty
        {Step::NewSearch, "", R::NotFound, -1, 0},
        {Step::Search, "abc", R::Found, 2, 3},
        {Step::Scan, "hello"},  // a new scan keeps SearchStart (3), LastLine 0
        {Step::Search, "hello", R::StoppedAtOnce, -1, 3},
        {Step::NewSearch, "", R::NotFound, -1, 0},
        {Step::Search, "hello", R::Found, 0, 1},  // the one row is searched
        {Step::Scan, "xyz needle needle"},         // rows xyz, needle, needle (LastLine 2)
        {Step::NewSearch, "", R::NotFound, -1, 0},
        {Step::Search, "needle", R::Found, 1, 2},
        {Step::Search, "needle", R::Found, 2, 3},
        {Step::Search, "needle", R::StoppedAtOnce, -1, 3},
        {Step::NewSearch, "", R::NotFound, -1, 0},
        {Step::Reset, ""},
        {Step::Search, "x", R::NotFound, -1, 0, "List index out of bounds (0)"},
    };
    TempDir dir;
    WindowCore core;
    int index = 0;
    for (const Action& a : road) {
        SCOPED_TRACE("step " + std::to_string(index++));
        switch (a.step) {
        case Step::Scan:
            // continue bypasses the SearchStart check, because a scan leaves SearchStart as it was
            // and the next step checks it.
            ASSERT_EQ(scanBytes(core, dir, a.arg, settings(30000, 2)), "");
            continue;
        case Step::NewSearch:
            core.newSearch();
            break;
        case Step::Reset: {
            // Reset empties the rows but keeps LastLine, so the road's final search reaches row 0,
            // which no longer exists, and throws.
            const auto lastLine = core.LastLine();
            core.reset();
            EXPECT_EQ(core.rows().rowCount(), 0);
            EXPECT_EQ(core.LastLine(), lastLine);
            break;
        }
        case Step::Search:
            try {
                const SearchOutcome outcome = core.search(a.arg);
                EXPECT_EQ(a.error, nullptr);
                EXPECT_EQ(outcome.result, a.result);
                // The outcome's row counts only on Found; other results map it to -1.
                EXPECT_EQ(outcome.result == R::Found ? outcome.row : -1, a.row);
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(), a.error ? a.error : "");
            }
            break;
        }
        // SearchStart is the row after the last one found or examined. Finding "b" at row 1 leaves
        // 2, at row 2 leaves 3, and NotFound at row 3 keeps 3. When SearchStart 3 is past LastLine
        // 0, the search stops at once, and newSearch returns SearchStart to 0.
        EXPECT_EQ(core.SearchStart(), a.searchStartAfter);
    }
}

TEST(WindowCoreTest, SaveWritesRowsZeroToLastLine)
{
    TempDir dir;
    WindowCore core;
    const std::string target = (dir.path() / "out.txt").string();

    // Before any scan: the file is created, then row 0 is missing.
    {
        // beginSave creates the target at once, then finishSave throws at the missing row 0; the
        // block ends the save object before the file is read.
        const auto save = core.beginSave(target);
        EXPECT_THROW(core.finishSave(*save), Error);
    }
    EXPECT_EQ(readFile(target), "");

    ASSERT_EQ(scanBytes(core, dir, "aaa bbb", settings(30000, 2)), "");
    core.finishSave(*core.beginSave(target));
    // Rows 0 to LastLine are written, each followed by "\r\n", the last one too.
    EXPECT_EQ(readFile(target), "aaa\r\nbbb\r\n");

    // After reset a failed save leaves the file it was to replace alone.
    core.reset();
    try {
        // After reset, beginSave succeeds but finishSave fails at row 0, and the earlier contents
        // stay in place.
        core.finishSave(*core.beginSave(target));
        ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (0)");
    }
    EXPECT_EQ(readFile(target), "aaa\r\nbbb\r\n");

    // A file that cannot be created: nothing changes.
    EXPECT_THROW(core.beginSave(dir.path() / "missing" / "out.txt"), Error);
}

TEST(WindowCoreTest, LookingInsideKeepsItsNotesAndCountsFileBytes)
{
    TempDir dir;
    // The fixture is read out in 64 KiB chunks until read returns 0, and a plain tail is appended
    // after its bytes.
    testing::ZeroBombSource bomb(std::uint64_t{64} << 20);
    std::string bytes;
    std::vector<char> buffer(1 << 16);
    while (const std::size_t got = bomb.read(buffer.data(), buffer.size()))
        bytes.append(buffer.data(), got);
    bytes += " plain tail";
    WindowCore core;
    core.setSourceFile(dir.write("bomb.gz", bytes));
    ScanSettings s = settings(30000, 80);
    // With lookInside set the scan decodes the compressed data and records a note when it stops at
    // the limit for this file.
    s.lookInside = DecodeSettings{2, 1 << 20};
    std::uint64_t mostBytesRead = 0;
    core.scan(s, [&mostBytesRead](const ScanProgress& p) {
        mostBytesRead = std::max(mostBytesRead, p.bytesRead);
        return true;
    });
    ASSERT_EQ(core.scanNotes().size(), 1u);
    EXPECT_NE(core.scanNotes()[0].find("the limit for this file"), std::string::npos);
    // bytesRead counts bytes of the file, not decoded output, so it stays within the file's size
    // however much the data expands.
    EXPECT_LE(mostBytesRead, bytes.size());
    // The tail after the compressed data still reaches the rows, without its spaces.
    EXPECT_TRUE(rowsOf(core).back().ends_with("plaintail")) << rowsOf(core).back();

    // Without the option: no notes, and the last scan's are gone.
    core.scan(settings(30000, 80));
    // Each scan replaces the notes of the scan before.
    EXPECT_TRUE(core.scanNotes().empty());
}

}  // namespace
}  // namespace quarrow::core

// The strings window's core without a window: every column's sort against a
// plain stable sort, the filter (substring and RE2) on Latin-1 text, a
// cancel, the export file's name, and a run over several files and folders.

#include "core/string_matcher.h"
#include "core/strings_core.h"
#include "core/strings_sort.h"
#include "core/strings_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace quarrow::core {
namespace {

// A test string before it goes into the store, in the form that fill appends.
struct Kept {
    std::uint64_t offset;
    StringEncoding encoding;
    std::string text;
};

// The strings are appended in vector order, so a string's store index is its position in the
// vector.
void fill(StringStore& store, const std::vector<Kept>& strings)
{
    for (const Kept& s : strings)
        store.append({s.offset, s.encoding, s.text});
}

// Texts that tie in their first eight bytes and far past them, equal
// texts, one-letter texts and Latin-1 bytes; offsets in order or shuffled.
std::vector<Kept> randomStrings(std::size_t count, bool offsetsInOrder, unsigned seed)
{
    std::mt19937 random(seed);
    // The stems include one with the same first eight bytes as a longer one, runs of x and y
    // longer than eight bytes, and Latin-1 bytes. This stresses ties in every text comparison.
    const std::string stems[] = {"", "abcdefgh", "abcdefghij", "quarrow", "\xe9t\xe9", std::string(20, 'x'),
                                 std::string(70, 'y')};
    std::vector<Kept> strings;
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::string text = stems[random() % std::size(stems)];
        const std::size_t tail = random() % 4;
        // The loop goes on while the text is empty, so the empty stem always gains at least one
        // character and no stored text is empty.
        for (std::size_t k = 0; k < tail || text.empty(); ++k)
            text += static_cast<char>("aAbZ\xc9\xe9~\t"[random() % 8]);
        // The offset grows by 0 to 2 each time, so neighbouring strings can share an offset.
        offset += random() % 3;  // equal offsets too
        const auto encoding = static_cast<StringEncoding>("slb"[random() % 3]);
        // Shuffled offsets are random values shifted up 20 bits, so they bear no relation to store
        // order.
        strings.push_back({offsetsInOrder ? offset : std::uint64_t{random()} << 20, encoding, text});
    }
    return strings;
}

// A sort that returns no value counts as a failure here. An empty order stands for store order, so
// the identity permutation is expected in its place.
std::vector<std::uint32_t> orderOf(const std::optional<StringOrder>& sorted, std::size_t count)
{
    EXPECT_TRUE(sorted.has_value());
    if (sorted && *sorted)
        return **sorted;
    std::vector<std::uint32_t> identity(count);
    std::iota(identity.begin(), identity.end(), 0u);
    return identity;
}

// The parameters are the store's string count, whether offsets follow store order, and whether the
// sort is descending.
class SortTest : public ::testing::TestWithParam<std::tuple<std::size_t, bool, bool>> {};

// Every column both ways, on stores small and large enough to be cut into
// parts, with offsets in store order (as scans give them) and not.
TEST_P(SortTest, AgreesWithAPlainStableSort)
{
    // Seeding with the count gives each store size its own strings, and the same ones on every
    // run.
    const auto [count, offsetsInOrder, descending] = GetParam();
    StringStore store;
    fill(store, randomStrings(count, offsetsInOrder, static_cast<unsigned>(count)));
    for (std::size_t c = 0; c < stringsColumns().size(); ++c) {
        const StringsColumn& column = stringsColumns()[c];
        std::vector<std::uint32_t> expected(count);
        std::iota(expected.begin(), expected.end(), 0u);
        // Descending is done by flipping the comparison inside a stable sort, so ties stay in
        // ascending store order either way. sortStrings has to keep that order for equal keys as
        // well.
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            // Text and Path columns compare their text, and every other kind compares its number.
            if (column.kind == CellKind::Text || column.kind == CellKind::Path)
                return descending ? column.text(store, b) < column.text(store, a)
                                  : column.text(store, a) < column.text(store, b);
            return descending ? column.number(store, b) < column.number(store, a)
                              : column.number(store, a) < column.number(store, b);
        });
        RunControl control;
        EXPECT_EQ(orderOf(sortStrings(store, {c, descending}, control), count), expected)
            << "column " << column.title << (descending ? ", descending" : "");
    }
}

// 3 sizes × 2 offset orders × 2 directions give 12 runs. The 100'000-string store is the one big
// enough to be cut into parts.
INSTANTIATE_TEST_SUITE_P(Stores, SortTest,
                         ::testing::Combine(::testing::Values(std::size_t{1}, std::size_t{300},
                                                              std::size_t{100'000}),
                                            ::testing::Bool(), ::testing::Bool()));

// The offset of each string is its index, and the view starts as every row in store order with the
// default sort. An empty result also comes back when the job gives no view.
std::vector<std::string> filtered(const std::vector<std::string>& texts, const StringsFilter& filter)
{
    StringStore store;
    for (std::size_t i = 0; i < texts.size(); ++i)
        store.append({i, StringEncoding::Single, texts[i]});
    RunControl control;
    const std::optional<StringsView> view =
        StringsViewJob(store, StringsView::all(store.count()), {}, filter).run(control);
    std::vector<std::string> shown;
    for (std::size_t row = 0; view && row < view->size(); ++row)
        shown.emplace_back(store.text(view->storeIndex(row)));
    return shown;
}

TEST(StringsFilterTest, MatchesLatin1TextAsTyped)
{
    // The strings hold Latin-1 bytes; the filter is typed in UTF-8.
    const std::vector<std::string> texts = {"alpha", "ALPHABET", "caf\xe9", "CAF\xc9", "a+b", "x\xd7y", "\xf7"};
    struct Case {
        const char* name;
        struct {
            const char* text;
            bool caseSensitive, regex;
        } filter;
        std::vector<std::string> expected;
    };
    // "caf\xc3\xa9" is typed in UTF-8 and finds both Latin-1 forms when case is ignored. A
    // character above Latin-1 can never occur in the stored text, so it only matters in
    // alternation, as in "a+b".
    const std::vector<Case> cases = {
        {"substring, any case", {"alpha", false, false}, {"alpha", "ALPHABET"}},
        {"substring, case", {"alpha", true, false}, {"alpha"}},
        {"Latin-1 letters fold", {"caf\xc3\xa9", false, false}, {"caf\xe9", "CAF\xc9"}},
        {"\xc3\x97 and \xc3\xb7 are no letters", {"\xc3\xb7", false, false}, {"\xf7"}},
        {"beyond Latin-1", {"\xe2\x82\xac", false, false}, {}},
        {"regex, any case", {"^[a-z]+$", false, true}, {"alpha", "ALPHABET"}},
        {"regex, Latin-1 letter", {"^caf\xc3\xa9$", false, true}, {"caf\xe9", "CAF\xc9"}},
        {"regex beyond Latin-1 matches nothing there", {"\xe2\x82\xac|^a\\+", true, true}, {"a+b"}},
        {"regex dot is one character", {"^x.y$", true, true}, {"x\xd7y"}},
        {"plain text is no pattern", {"a+b", true, false}, {"a+b"}},
        // RE2's \w is ASCII's word characters.
        {"catastrophic for backtracking", {"^(\\w+\\s?)*$", true, true}, {"alpha", "ALPHABET"}},
        {"refused pattern shows nothing", {"(al", false, true}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filtered(texts, {c.filter.text, c.filter.caseSensitive, c.filter.regex}), c.expected) << c.name;
}

TEST(StringsFilterTest, SaysWhyRe2RefusesAPattern)
{
    // A refused pattern gives RE2's message followed by the pattern. With regex off the same text
    // is just a substring and has no error.
    EXPECT_EQ(filterError({"(al", false, true}), "missing ): (al");
    EXPECT_EQ(filterError({"(?<name>x)\\1", false, true}).has_value(), true);  // no backreferences
    EXPECT_EQ(filterError({"(al", false, false}), std::nullopt);              // a substring
    EXPECT_EQ(filterError({"a(b)c", true, true}), std::nullopt);
}

TEST(StringsViewTest, ACancelledJobGivesNoView)
{
    StringStore store;
    fill(store, randomStrings(100'000, true, 7));
    RunControl control;
    // The control is cancelled before any job runs, so both sort jobs and the filter job must give
    // no view.
    control.cancel();
    for (const StringsSort sort : {StringsSort{kTextColumn, false}, StringsSort{kLengthColumn, true}})
        EXPECT_FALSE(StringsViewJob(store, StringsView::all(store.count()), sort, {}).run(control));
    EXPECT_FALSE(StringsViewJob(store, StringsView::all(store.count()), {}, {"a", false, false}).run(control));
}

TEST(StringsViewTest, AFilterKeepsTheSortAndAnInvalidPatternShowsNothingAtOnce)
{
    StringStore store;
    // The store indices are 0 for "bb", 1 for "ab" and 2 for "c". Sorting by text gives 1, 0, 2,
    // and keeping strings that contain "b" leaves 1, 0.
    fill(store,
         {{0, StringEncoding::Single, "bb"}, {5, StringEncoding::Single, "ab"}, {9, StringEncoding::Single, "c"}});
    RunControl control;
    const StringsView sorted = *StringsViewJob(store, StringsView::all(3), {kTextColumn, false}, {}).run(control);
    const StringsViewJob narrowing(store, sorted, {kTextColumn, false}, {"b", false, false});
    // The sort asked for matches the input view's, so the job only filters. Filtering still needs
    // a run, so atOnce has nothing to give.
    EXPECT_FALSE(narrowing.sorts());
    EXPECT_FALSE(narrowing.atOnce());
    const StringsView narrowed = *narrowing.run(control);
    ASSERT_EQ(narrowed.size(), 2u);
    EXPECT_EQ(narrowed.storeIndex(0), 1u);
    EXPECT_EQ(narrowed.storeIndex(1), 0u);
    const std::optional<StringsView> refused =
        StringsViewJob(store, narrowed, {kLengthColumn, false}, {"(", false, true}).atOnce();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->size(), 0u);
    // Back to no filter: the sorted order again, with no work.
    const std::optional<StringsView> all = StringsViewJob(store, sorted, {kTextColumn, false}, {}).atOnce();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->storeIndex(0), 1u);
}

TEST(StringsCoreTest, ExportPathGetsTheFormatsExtensionWhenItHasNone)
{
    struct Case {
        const char* typed;
        RecordFormat format;
        const char* expected;
    };
    // The extension is added only when the last name has none. A dot in a folder name does not
    // count. A name that starts with a dot is kept as it is.
    const Case cases[] = {
        {"/home/u/out", RecordFormat::Csv, "/home/u/out.csv"},
        {"/home/u/out", RecordFormat::Json, "/home/u/out.jsonl"},
        {"/home/u/out.txt", RecordFormat::Csv, "/home/u/out.txt"},
        {"/home/u.d/out", RecordFormat::Csv, "/home/u.d/out.csv"},
        {"/home/u/.hidden", RecordFormat::Json, "/home/u/.hidden"},
        {"out", RecordFormat::Csv, "out.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringsCore::exportPath(c.typed, c.format), c.expected) << c.typed;
}

}  // namespace
}  // namespace quarrow::core

namespace quarrow::core {
namespace {

// Several files and folders: each file a source of its own in walk order,
// a string never runs on from one file into the next, and what cannot be
// read (a missing name, a pipe found in a folder is not even tried) is a
// note while the run goes on.
TEST(StringsCoreTest, RunsOverSeveralFilesAndFolders)
{
    // The process id keeps separate test runs from sharing the folder, and anything left from an
    // earlier run is removed first.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("quarrow-strings-files-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "tree" / "sub");
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    const std::string first = write("first.txt", "ends without a break");
    const std::string inner = write("tree/sub/inner.txt", "goes on here\nsecond line");
    // The pipe in the folder must be skipped without being opened, since opening a FIFO for
    // reading would wait for a writer.
    ASSERT_EQ(::mkfifo((dir / "tree" / "pipe").c_str(), 0600), 0);
    // sub/up points back at tree, so a walk that followed it would meet inner.txt again. The store
    // holding 3 strings shows it was read once.
    std::filesystem::create_directory_symlink(dir / "tree", dir / "tree" / "sub" / "up");

    StringsCore strings;
    StringsRunSettings settings;
    // With --printable, whole lines are kept, so "goes on here\nsecond line" gives two strings and
    // "ends without a break" stays one.
    settings.options.printable = true;
    RunControl control;
    const std::string missing = (dir / "missing.txt").string();
    // The missing name sits between the two readable inputs, so the run has to go on past it.
    EXPECT_EQ(strings.runFiles({first, missing, (dir / "tree").string()}, settings, control), StringsEnd::EndOfInput);
    const StringStore& store = strings.store();
    ASSERT_EQ(store.count(), 3u);
    EXPECT_EQ(store.text(0), "ends without a break");
    EXPECT_EQ(store.text(1), "goes on here");
    // Offsets count from each file's own start, so "goes on here" is at 0 even though another file
    // came before it.
    EXPECT_EQ(store.offset(1), 0u);
    // Only the two files that gave strings are sources. The missing name and the pipe add none.
    ASSERT_EQ(store.sources().size(), 2u);
    EXPECT_EQ(store.sourceOf(0)->path, first);
    EXPECT_EQ(store.sourceOf(2)->path, inner);
    EXPECT_FALSE(store.mapped());
    EXPECT_EQ(store.place(2).path, "");
    ASSERT_EQ(strings.runNotes().size(), 1u);
    // The only note is for the missing name, and it starts with its path. The pipe, which is never
    // tried, leaves none.
    EXPECT_EQ(strings.runNotes()[0].rfind(missing + ": ", 0), 0u) << strings.runNotes()[0];

    // The File column names the file, and its filter keeps one file's strings.
    EXPECT_EQ(stringsColumns()[kFileColumn].text(store, 2), inner);
    // The view job is built on showAll's view of every row.
    strings.showAll();
    StringsFilter filter;
    // The File filter matches a part of the path, so "sub/" keeps inner.txt's two strings, store
    // indices 1 and 2, in store order.
    filter.file = "sub/";
    const std::optional<StringsView> view = strings.viewJob({}, filter).run(control);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->size(), 2u);
    EXPECT_EQ(view->storeIndex(0), 1u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quarrow::core

// Each kind on its table of cases (find_cases.h), through every path this
// machine runs; the table of kinds itself; the hashes the checksums use; and
// the domain kind's triggers against its lists of top-level domains.
#include "find_cases.h"

#include "find/digests.h"
#include "find/domain_name.h"
#include "find/find_kinds.h"
#include "find/finder.h"
#include "find/text_batch.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace quarrow {
namespace {

using testing::FindCase;
using testing::kFindCases;
using testing::unmark;

// The reference path is always tested; the Hyperscan path is tested only where findPathSupported
// says it runs.
std::vector<FindPath> supportedPaths()
{
    std::vector<FindPath> paths{FindPath::Reference};
    if (findPathSupported(FindPath::Hyperscan))
        paths.push_back(FindPath::Hyperscan);
    return paths;
}

// A set holding just this kind, so one case's finds are not mixed with another kind's.
KindSet only(FindKind kind)
{
    KindSet set;
    set.add(kind);
    return set;
}

// Lowercase hex of a digest, high nibble first: the byte 0xba gives "ba".
std::string hex(const Digest256& digest)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : digest) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(FindKindsTest, EveryCaseFindsWhatItMarksInEveryPath)
{
    for (FindPath path : supportedPaths()) {
        for (const FindCase& c : kFindCases) {
            const auto m = unmark(c.marked);
            // unmark splits a case into its plain text and the spans marked in it.
            const std::vector<TextMatch> found = testing::sharedFinder(only(c.kind), path).find(m.text);
            std::vector<std::string> got, want;
            for (const TextMatch& match : found)
                got.push_back(std::to_string(match.begin) + ":" + match.value);
            for (const auto& span : m.finds)
                want.push_back(std::to_string(span.begin) + ":" + m.text.substr(span.begin, span.end - span.begin));
            EXPECT_EQ(got, want) << kindName(c.kind) << " in \"" << m.text << "\" (" << findPathName(path) << ")";
            // The detail is checked on the first find only, and only for cases that name a detail.
            if (!c.detail.empty() && !found.empty()) {
                EXPECT_EQ(found.front().detail, c.detail) << m.text;
            }
        }
    }
}

TEST(FindKindsTest, EveryKindHasOneCaseFoundAndOneNearMissAtLeast)
{
    std::set<FindKind> found, missed;
    // A case with no marked span is a near miss; a case with spans is a hit.
    for (const FindCase& c : kFindCases)
        (unmark(c.marked).finds.empty() ? missed : found).insert(c.kind);
    // Both sets must reach the kind count, so no kind is left without a hit and without a near
    // miss.
    EXPECT_EQ(found.size(), kFindKindCount);
    EXPECT_EQ(missed.size(), kFindKindCount);
}

TEST(FindKindsTest, ValuesAtTheVeryEdgesOfTheirText)
{
    // The text is the value alone: nothing before or after to lean on.
    for (FindPath path : supportedPaths()) {
        for (const FindCase& c : kFindCases) {
            const auto m = unmark(c.marked);
            for (const auto& span : m.finds) {
                const std::string value = m.text.substr(span.begin, span.end - span.begin);
                // Each marked value, taken alone, must give exactly one find equal to itself.
                const auto found = testing::sharedFinder(only(c.kind), path).find(value);
                ASSERT_EQ(found.size(), 1u) << value;
                EXPECT_EQ(found.front().value, value);
            }
        }
    }
}

// The fast path at every position within a vector's width, in short and
// long batches.
TEST(FindKindsTest, TheFastPathFindsEveryValidCaseAtEveryAlignment)
{
    if (!findPathSupported(FindPath::Hyperscan))
        GTEST_SKIP() << "Hyperscan does not run here";
    // One finder with every kind enabled runs all the cases in the same batches.
    Finder& fast = testing::sharedFinder(KindSet::all(), FindPath::Hyperscan);
    // Strings as a program's come, then a path: Debian 12's Vectorscan 5.4.9 missed the
    // path at 25 of 64 alignments of this batch.
    const std::vector<std::string> program = {
        "\\$ H", "L$(H", "|$0H", "t$8L", "D$@L", "L$HL", "l$(M9,$", "v.UH", "\\$0H", "L$8H", "l$(f", "M9,$u",
        "L$xH",  "L$xH", "L$xH", "D$pH", "\\$xH", "D$pH", "\\$xH", "M9,$", "L$xH", "L$xH",
        "/usr/lib/market194/portal266.so.2"};
    std::vector<std::string> cases;
    std::vector<std::size_t> wanted;  // finds of each text's own kind
    std::vector<FindKind> kinds;
    for (const FindCase& c : kFindCases) {
        const auto m = unmark(c.marked);
        // Near misses expect nothing, so they are left out.
        if (m.finds.empty())
            continue;
        cases.push_back(m.text);
        wanted.push_back(m.finds.size());
        kinds.push_back(c.kind);
    }
    // For each shift from 0 to 63, a run of 'x' that is filler + shift bytes long comes first and
    // moves the texts through every position of a 64-byte width. first is the index of the first
    // text, so the filler run never counts.
    const auto check = [&](std::size_t filler, const std::vector<std::string>& texts,
                           const std::vector<std::size_t>& want, const std::vector<FindKind>& kind) {
        for (std::size_t shift = 0; shift < 64; ++shift) {
            TextBatch batch;
            // With no filler and no shift, the batch starts directly with the texts.
            if (filler + shift > 0)
                batch.add(std::string(filler + shift, 'x'));
            const std::size_t first = batch.size();
            for (const std::string& text : texts)
                batch.add(text);
            std::vector<BatchMatch> found;
            fast.find(batch, found);
            std::vector<std::size_t> got(texts.size());
            for (const BatchMatch& m : found) {
                // Only finds of the text's own kind count, because other kinds may also match
                // inside the same text.
                if (m.run >= first && m.match.kind == kind[m.run - first])
                    ++got[m.run - first];
            }
            for (std::size_t i = 0; i < texts.size(); ++i) {
                // Texts that expect no find are not checked, so stray finds in them do not fail
                // the test.
                if (want[i] != 0) {
                    EXPECT_EQ(got[i], want[i]) << texts[i] << " after " << filler + shift << " bytes";
                }
            }
        }
    };
    // Of the program strings, only the last one, the path, must give a find, and it must be one
    // PathUnix find.
    std::vector<std::size_t> programWant(program.size(), 0);
    programWant[program.size() - 1] = 1;
    const std::vector<FindKind> programKinds(program.size(), FindKind::PathUnix);
    // Filler 0 keeps the texts near the start of the batch; 65536 bytes puts them far into it.
    for (const std::size_t filler : {std::size_t{0}, std::size_t{1} << 16}) {
        check(filler, program, programWant, programKinds);
        check(filler, cases, wanted, kinds);
    }
}

TEST(FindKindsTest, TheTableListsEachKindOnceInOrderWithItsName)
{
    const auto definitions = kindDefinitions();
    ASSERT_EQ(definitions.size(), kFindKindCount);
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        // Each definition must sit at the index equal to its kind's value, with a unique name that
        // kindNamed maps back to that kind.
        EXPECT_EQ(static_cast<std::size_t>(definitions[i]->kind), i);
        EXPECT_TRUE(names.insert(definitions[i]->name).second) << definitions[i]->name;
        EXPECT_EQ(kindNamed(definitions[i]->name), definitions[i]->kind);
        EXPECT_FALSE(definitions[i]->summary.empty());
        EXPECT_FALSE(definitions[i]->triggers.empty());
    }
    // kindsNamed takes "all" and comma lists. It throws for an unknown name, an empty list and the
    // empty entry after a trailing comma.
    EXPECT_EQ(kindsNamed("all"), KindSet::all());
    const KindSet two = kindsNamed("url,path-windows");
    EXPECT_TRUE(two.has(FindKind::Url) && two.has(FindKind::PathWindows) && !two.has(FindKind::Email));
    EXPECT_THROW(kindsNamed("url,nope"), std::invalid_argument);
    EXPECT_THROW(kindsNamed(""), std::invalid_argument);
    EXPECT_THROW(kindsNamed("url,"), std::invalid_argument);
}

TEST(FindKindsTest, HashesMatchTheirPublishedValues)
{
    // sha256 and keccak256 are compared, through hex(), against fixed digests.
    EXPECT_EQ(hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(keccak256("")), "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
    // Longer than one 136-byte block.
    EXPECT_EQ(hex(keccak256(std::string(200, 'a'))), "96ea54061def936c4be90b518992fdc6f12f535068a256229aca54267b4d084d");
}

TEST(FindKindsTest, TheDomainTriggersCoverEveryTopLevelDomainFreeTextAllows)
{
    if (!findPathSupported(FindPath::Hyperscan))
        GTEST_SKIP() << "Hyperscan does not run here";
    // A finder of its own, on the Hyperscan path, with only the domain kind enabled.
    Finder fast(only(FindKind::Domain), FindPath::Hyperscan);
    for (std::size_t i = 0; i < kFreeTopLevelCount; ++i) {
        const std::string tld(kFreeTopLevels[i]);
        // South Africa registers names below co.za and the like only.
        const std::string name = (tld == "za" ? "example.co." : "example.") + tld;
        // Each name must give exactly one find, both in lower case and in upper case.
        EXPECT_EQ(fast.find(name).size(), 1u) << name;
        std::string upper = name;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(fast.find(upper).size(), 1u) << upper;
    }
    // These top-level domains are found only with one more label in front: go.example.tld gives
    // one find, and example.tld gives none.
    for (std::size_t i = 0; i < kFreeTopLevelThreeLabelCount; ++i) {
        const std::string tld(kFreeTopLevelsThreeLabels[i]);
        EXPECT_EQ(fast.find("go.example." + tld).size(), 1u) << tld;
        EXPECT_EQ(fast.find("example." + tld).size(), 0u) << tld;
    }
}

}  // namespace
}  // namespace quarrow

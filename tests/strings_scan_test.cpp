// The strings mode's engine: edge cases as a table over every path and read
// size, the paths against the defined runs on random bytes, long runs in
// pieces, cancelling, and the compact store.
#include "stores/string_store.h"
#include "checks/strings_agreement.h"
#include "strings/strings_scan.h"
#include "support/memory_source.h"
#include "support/utf16_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quarrow {
namespace {

using testing::le;
using testing::be;

using testing::MemorySource;

// Concatenation without operator+ on a literal, which trips a false
// -Wrestrict in GCC 12.
std::string join(std::initializer_list<std::string_view> parts)
{
    // Appends each part in order, so an empty list gives an empty string.
    std::string out;
    for (std::string_view part : parts)
        out.append(part);
    return out;
}

// "offset:encoding:text" for each string, joined by '|'; pieces joined.
class ListSink : public StringSink {
public:
    // A string longer than one piece reaches found() in several calls, each but the last with
    // continues set. Only the first call writes the "offset:encoding:" header, so the later pieces
    // extend the same entry and the list reads as whole strings.
    void found(const FoundString& s) override
    {
        // Set when the previous call had continues, meaning this text belongs to the entry already
        // open.
        if (!midRun_) {
            if (!list.empty())
                list += '|';
            list += std::to_string(s.offset) + ":" + stringEncodingName(s.encoding) + ":";
        }
        list += s.text;
        // Carried to the next call. A final piece with continues false closes the entry, even when
        // its text is empty.
        midRun_ = s.continues;
    }
    std::string list;

private:
    bool midRun_ = false;
};

// chunk is passed to MemorySource. The edge-case test gives 7 for short reads and SIZE_MAX
// otherwise, while readSize is what the scanner asks for per read.
std::string scanList(const std::string& bytes, const StringsOptions& o, ScanPath path, std::size_t readSize,
                     std::size_t chunk)
{
    MemorySource source(bytes, chunk);
    ListSink sink;
    ScanOptions tuning;
    tuning.path = path;
    tuning.readSize = readSize;
    // ListSink never overrides keepGoing, so each scan here is expected to reach the end of input.
    // EXPECT rather than ASSERT still lets the list be returned for comparison.
    EXPECT_EQ(scanStrings(source, o, sink, tuning), StringsEnd::EndOfInput);
    return sink.list;
}

// Each letter in which turns on one encoding: 's' single-byte, 'l' UTF-16 LE, 'b' UTF-16 BE. For
// example, "sl" sets two and leaves utf16be false. printable false narrows the character set, as
// the "window set" edge case shows: "ab\tc.d1\x7f" gives ab, c and d1.
StringsOptions encodings(const char* which, int minLength, bool printable = true)
{
    StringsOptions o;
    o.minLength = minLength;
    o.printable = printable;
    const std::string_view w(which);
    o.single = w.find('s') != w.npos;
    o.utf16le = w.find('l') != w.npos;
    o.utf16be = w.find('b') != w.npos;
    return o;
}

// One table row. expected is written in ListSink's "offset:encoding:text|..." form.
struct EdgeCase {
    const char* name;
    std::string bytes;
    StringsOptions options;
    std::string expected;
};

TEST(StringsScanTest, EdgeCasesOnEveryPathAndReadSize)
{
    // Two copies make a 140-byte run, longer than the 64- and 65-byte reads, so the run spans
    // several reads and must be stitched.
    const std::string a70(70, 'a');
    // In "ties go s, l, b", the bytes are a\0\0b. At offset 0 both "a" single-byte and "a" LE
    // start, and s is listed before l. The BE "b" at 2 and the single "b" at 3 follow by offset.
    const std::vector<EdgeCase> cases = {
        {"empty input", "", encodings("slb", 1), ""},
        {"one byte, N = 1", "x", encodings("slb", 1), "0:s:x"},
        {"N = 1 keeps single characters", "a\x01" "b\x02", encodings("s", 1), "0:s:a|2:s:b"},
        {"shorter than N dropped", "abc\x01" "abcd", encodings("s", 4), "4:s:abcd"},
        {"run ended by the end of input", "\x01\x02" "abcdef", encodings("s", 4), "2:s:abcdef"},
        {"tab counts as printable", "ab\tcd\n", encodings("s", 4), "0:s:ab\tcd"},
        {"window set: letters and digits only", "ab\tc.d1\x7f", encodings("s", 1, false), "0:s:ab|3:s:c|5:s:d1"},
        {"run across many blocks", join({"\x01", a70, a70, "\x02"}), encodings("s", 4), "1:s:" + a70 + a70},
        {"UTF-16 LE at an even offset", join({le("Even"), "\x01\x01"}), encodings("l", 4), "0:l:Even"},
        {"UTF-16 LE at an odd offset", join({"\x01", le("Odd!")}), encodings("l", 4), "1:l:Odd!"},
        {"UTF-16 BE at an odd offset", join({"\x05", be("Big!"), "\x07"}), encodings("b", 4), "1:b:Big!"},
        {"UTF-16 ended by an odd last byte", join({le("Tail"), "Q"}), encodings("l", 4), "0:l:Tail"},
        {"UTF-16 run restarts after a bad unit", join({le("abc"), std::string_view("\x01\x00", 2), le("defg")}), encodings("l", 3),
         "0:l:abc|8:l:defg"},
        {"UTF-16 alignment changes mid-file", join({le("four"), "\x01", le("five")}), encodings("l", 4),
         "0:l:four|9:l:five"},
        {"all: ties go s, l, b", join({le("a"), be("b")}), encodings("slb", 1), "0:s:a|0:l:a|2:b:b|3:s:b"},
        {"all: both alignments and encodings", join({"ab", std::string_view("\0", 1), le("c")}), encodings("slb", 1),
         "0:s:ab|1:l:bc|2:b:c|3:s:c"},
        {"all: UTF-16 runs before a later single-byte run", join({le("wide"), "narrow"}), encodings("slb", 4),
         "0:l:wide|1:b:iden|8:s:narrow"},
        {"all: single-byte run ending where UTF-16 starts", join({"xyzA", std::string_view("\0", 1), le("BCD")}), encodings("slb", 3),
         "0:s:xyzA|3:l:ABCD|4:b:BCD"},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every path the loop runs is checked against the same expected list.
        for (ScanPath path : stringsLoopPaths()) {
            SCOPED_TRACE(scanPathName(path));
            // Reads of 1 and 3 bytes split runs and UTF-16 units across reads, 64 and 65 land on
            // and one past a 64-byte boundary, and 256 KiB takes each case in one read.
            for (std::size_t readSize : {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{65},
                                         std::size_t{256 * 1024}}) {
                SCOPED_TRACE(readSize);
                EXPECT_EQ(scanList(c.bytes, c.options, path, readSize, SIZE_MAX), c.expected);
            }
            // A 4096-byte read size with the source handing out at most 7 bytes at a time
            // exercises reads that return less than asked.
            EXPECT_EQ(scanList(c.bytes, c.options, path, 4096, 7), c.expected) << "short reads";
        }
        // The overload that scans a string in memory with default tuning must give the same list.
        ListSink memory;
        EXPECT_EQ(scanStrings(c.bytes, c.options, memory), StringsEnd::EndOfInput);
        EXPECT_EQ(memory.list, c.expected) << "from memory";
    }
}

// Random bytes rich in zeros and text, around block and read edges, against
// the definition, for every encoding set, N and character set.
TEST(StringsScanTest, PathsFindTheDefinedRunsOnRandomBytes)
{
    // Fixed seed, so a failure repeats with the same bytes.
    std::mt19937 rng(11);
    // The explicit length 14 keeps the embedded zeros. Four of the fourteen entries are zero, so
    // zeros come up most often.
    const std::string alphabet = std::string("\0\0\0\0aZ9 .\t\x01\x7f\x80\xff", 14);
    // Lengths sit around 64 and 128 so runs cross those boundaries.
    for (std::size_t length : {0, 1, 63, 64, 65, 127, 129, 1000, 5000}) {
        std::string bytes;
        for (std::size_t i = 0; i < length; ++i)
            bytes += alphabet[rng() % alphabet.size()];
        for (unsigned setting = 0; setting < 64; ++setting) {
            // The first kStringsSettingsBytes bytes are settings for stringsDisagreement and the
            // rest is scanned. setting is spread over the first two bytes, and two more come from
            // rng.
            std::uint8_t head[fuzz::kStringsSettingsBytes] = {
                static_cast<std::uint8_t>(setting % 9), static_cast<std::uint8_t>(setting | (setting << 3)),
                static_cast<std::uint8_t>(rng()), 1, 0, 0, static_cast<std::uint8_t>(rng())};
            std::string input(reinterpret_cast<const char*>(head), sizeof head);
            input += bytes;
            // An empty string is the pass. Any other text is printed with the length and setting
            // that produced it.
            EXPECT_EQ(fuzz::stringsDisagreement(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()),
                      "")
                << "length " << length << ", setting " << setting;
        }
    }
}

// GNU's forms (-e S, L, B, -U with and without UTF-16, -w) on bytes rich in
// UTF-8 leads, continuations and zeros, against the definition.
TEST(StringsScanTest, GnuFormsFindTheDefinedRunsOnRandomBytes)
{
    std::mt19937 rng(12);
    // Complete and cut-short UTF-8 sequences, lone continuation bytes and invalid leads are mixed
    // with zero runs and CR/LF. Multi-byte pieces let bytes overshoot length by a few bytes.
    const std::vector<std::string> pieces = {std::string(1, '\0'), std::string(3, '\0'), "a", "Z9", " ", "\n", "\r",
                                             "\x01", "\x80", "\xbf", "\xc3", "\xc3\xa9", "\xe6\x97\xa5", "\xe6\x97",
                                             "\xf0\x9f\x98\x80", "\xff\x80\x80", "\xf8"};
    for (std::size_t length : {0, 1, 63, 66, 67, 68, 130, 1000, 5000}) {
        std::string bytes;
        while (bytes.size() < length)
            bytes += pieces[rng() % pieces.size()];
        for (unsigned setting = 0; setting < 96; ++setting) {
            // Unlike the previous test, the second and seventh bytes always have their top bit
            // set, and setting reaches bytes three and four.
            std::uint8_t head[fuzz::kStringsSettingsBytes] = {static_cast<std::uint8_t>(setting % 9),
                                                              static_cast<std::uint8_t>(0x80 | (setting / 4)),
                                                              static_cast<std::uint8_t>(setting / 2),
                                                              static_cast<std::uint8_t>(setting),
                                                              0,
                                                              0,
                                                              static_cast<std::uint8_t>(0x80 | (rng() & 0x7f))};
            std::string input(reinterpret_cast<const char*>(head), sizeof head);
            input += bytes;
            EXPECT_EQ(fuzz::stringsDisagreement(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()),
                      "")
                << "length " << length << ", setting " << setting;
        }
    }
}

// Records each found() call as its own piece, unlike ListSink, so tests can check where pieces
// split. text keeps all the piece text concatenated.
class PieceSink : public StringSink {
public:
    void found(const FoundString& s) override
    {
        pieces.push_back({s.offset, s.encoding, s.text.size(), s.continues});
        text += s.text;
    }
    struct Piece {
        std::uint64_t offset;
        StringEncoding encoding;
        std::size_t length;
        bool continues;
        // Defaulted equality lets EXPECT_EQ compare whole vectors of pieces.
        bool operator==(const Piece&) const = default;
    };
    std::vector<Piece> pieces;
    std::string text;
};

TEST(StringsScanTest, LongRunsOfOneEncodingArriveInPiecesOfOneString)
{
    const std::size_t n = kStringPieceLength;
    // 2.5 pieces of 'q' after a \x01 give pieces of n, n and n/2 at offsets 1, 1+n and 1+2n.
    const std::string single(n * 2 + n / 2, 'q');
    // n UTF-16 units take 2n bytes. After the \x03 the run fills exactly one piece at offset 1, so
    // the string is closed by an empty piece at 1+2n.
    const std::string wide = le(std::string(n, 'w'));
    struct Case {
        const char* encodings;
        std::string bytes;
        std::vector<PieceSink::Piece> expected;
    };
    const std::vector<Case> cases = {
        {"s", join({"\x01", single, "\x02"}),
         {{1, StringEncoding::Single, n, true},
          {1 + n, StringEncoding::Single, n, true},
          {1 + 2 * n, StringEncoding::Single, n / 2, false}}},
        // Exactly one piece long: an empty last piece ends the string.
        {"l", join({"\x03", wide, "\x04\x04"}),
         {{1, StringEncoding::Utf16Le, n, true}, {1 + 2 * n, StringEncoding::Utf16Le, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encodings);
        // Only the reference path and the last loop path are compared here.
        for (ScanPath path : {ScanPath::Reference, stringsLoopPaths().back()}) {
            SCOPED_TRACE(scanPathName(path));
            PieceSink sink;
            MemorySource source(c.bytes);
            ScanOptions tuning;
            tuning.path = path;
            scanStrings(source, encodings(c.encodings, 4), sink, tuning);
            EXPECT_EQ(sink.pieces, c.expected);
        }
    }
}

// "A\0A\0..." is a little-endian run and, one byte on, a big-endian one:
// with several encodings both come in stand-alone pieces, in offset order,
// so neither has to wait for the other to end.
TEST(StringsScanTest, OverlappingLongRunsOfSeveralEncodingsInterleaveByOffset)
{
    // Pieces are counted in characters of kMergedPieceLength when several encodings are on.
    const std::size_t n = kMergedPieceLength;
    // This gives 4n+10 bytes. LE from 0 has 2n+5 units: pieces n, n and 5 at 0, 2n and 4n. BE from
    // 1 has 4n+9 bytes, so 2n+4 units: pieces n, n and 4 at 1, 2n+1 and 4n+1. Single-byte runs are
    // one "A" long, below N = 4, so none appear.
    const std::string bytes = le(std::string(2 * n + 5, 'A'));
    for (ScanPath path : {ScanPath::Reference, stringsLoopPaths().back()}) {
        SCOPED_TRACE(scanPathName(path));
        PieceSink sink;
        scanStrings(bytes, encodings("slb", 4), sink, ScanOptions{4096, path});
        const std::vector<PieceSink::Piece> expected = {
            {0, StringEncoding::Utf16Le, n, false},
            {1, StringEncoding::Utf16Be, n, false},
            {2 * n, StringEncoding::Utf16Le, n, false},
            {2 * n + 1, StringEncoding::Utf16Be, n, false},
            {4 * n, StringEncoding::Utf16Le, 5, false},
            {4 * n + 1, StringEncoding::Utf16Be, 4, false},
        };
        EXPECT_EQ(sink.pieces, expected);
    }
}

// Counts strings and stops the scan once progress reports 4096 bytes read.
class CancellingSink : public StringSink {
public:
    void found(const FoundString&) override { ++count; }
    bool keepGoing(const ScanProgress& progress) override
    {
        lastProgress = progress;
        // Returns false from 4096 bytes on, which should end the scan as Cancelled.
        return progress.bytesRead < 4096;
    }
    int count = 0;
    ScanProgress lastProgress;
};

TEST(StringsScanTest, KeepGoingFalseCancelsAndProgressCountsStrings)
{
    std::string bytes;
    // 2000 repeats of 5 bytes make 10000 bytes, one four-letter string every 5 bytes.
    for (int i = 0; i < 2000; ++i)
        bytes += "word\x01";
    // 1024-byte source chunks and 1024-byte reads reach 4096 after exactly four reads.
    MemorySource source(bytes, 1024);
    CancellingSink sink;
    ScanOptions tuning;
    tuning.readSize = 1024;
    EXPECT_EQ(scanStrings(source, encodings("s", 4), sink, tuning), StringsEnd::Cancelled);
    EXPECT_EQ(sink.lastProgress.bytesRead, 4096u);
    EXPECT_EQ(sink.lastProgress.itemsFound, sink.count);
    // 4096/5 = 819. Words start at 0, 5, ... 4090, and each of these ends before 4096. The word at
    // 4095 has only its 'w' read before the cancel.
    EXPECT_EQ(sink.count, 4096 / 5);
}

TEST(StringsScanTest, StoreKeepsEachStringCompactly)
{
    StringStore store;
    StringStoreSink sink(store);
    // Layout: \x01 at 0, alpha at 1..5, \x02 at 6, LE beta at 7..14, \x03 at 15, then the z run
    // from 16.
    const std::string bytes = join({"\x01" "alpha\x02", le("beta"), "\x03", std::string(3 * kStringPieceLength, 'z')});
    scanStrings(bytes, encodings("sl", 4), sink);
    // With two encodings the z run comes as stand-alone pieces of kMergedPieceLength, each stored
    // as its own entry after alpha and beta.
    ASSERT_EQ(store.count(), 2u + 3 * kStringPieceLength / kMergedPieceLength);
    EXPECT_EQ(store.offset(0), 1u);
    EXPECT_EQ(store.encoding(0), StringEncoding::Single);
    EXPECT_EQ(store.text(0), "alpha");
    // 7 is one byte for \x01, five for alpha and one for \x02.
    EXPECT_EQ(store.offset(1), 7u);
    EXPECT_EQ(store.encoding(1), StringEncoding::Utf16Le);
    EXPECT_EQ(store.text(1), "beta");
    EXPECT_EQ(store.text(2), std::string(kMergedPieceLength, 'z')) << "several encodings: stand-alone pieces";

    // With one encoding the pieces carry continues, and the store joins them into a single
    // third... second entry.
    StringStore one;
    StringStoreSink oneSink(one);
    scanStrings(bytes, encodings("s", 4), oneSink);
    ASSERT_EQ(one.count(), 2u);
    EXPECT_EQ(one.text(1), std::string(3 * kStringPieceLength, 'z')) << "pieces of one string joined again";

    // Many short strings: the bookkeeping stays near 21 bytes a string.
    StringStore many;
    StringStoreSink manySink(many);
    std::string words;
    for (int i = 0; i < 100000; ++i)
        words += "abcd\x01";
    scanStrings(words, encodings("s", 4), manySink);
    ASSERT_EQ(many.count(), 100000u);
    // 100000 × (21 + 4) × 2 = 5,000,000 bytes: 21 bytes of bookkeeping plus 4 text bytes per
    // string, with twice that allowed.
    EXPECT_LT(many.bytesHeld(), 100000u * (21 + 4) * 2);
    // clear empties the store entirely, so both the count and the bytes held return to zero.
    many.clear();
    EXPECT_EQ(many.count(), 0u);
    EXPECT_EQ(many.bytesHeld(), 0u);
}

}  // namespace
}  // namespace quarrow

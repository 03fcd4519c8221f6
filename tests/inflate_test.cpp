// Looking inside compressed data: zip, gzip, zlib, xz, zstd and bzip2 streams
// found in the bytes are scanned as the bytes they decode to, on fixtures
// made here.
#include "char_filter.h"
#include "inflating_source.h"
#include "stream_decoder.h"
#include "scan.h"
#include "support/child_process.h"
#include "support/compressed_fixtures.h"
#include "support/memory_source.h"
#include "support/recording_sink.h"
#include "support/temp_file.h"
#include "support/xz_zstd_bzip2_fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace quarrow {
namespace {

using testing::MemorySource;

// Letters, digits and the space, in long rows, joined one per line.
std::string rowsOf(ByteSource& source)
{
    testing::RecordingSink sink;
    SymbolSet symbols;
    // symbolIndex returns something that is dereferenced here, so the space must have an index;
    // setting it lets spaces stay inside a row instead of ending it.
    symbols.set(static_cast<std::size_t>(*symbolIndex(' ')));
    ScanOptions options;
    // 7777 is not a power of two, so read boundaries fall at offsets that vary against the
    // fixtures' streams and headers.
    options.readSize = 7777;
    scanSource(source, ScanLimits{1000000, 1000}, CharFilter(symbols), sink, options);
    std::string out;
    // Each recorded row is ended with a newline, so rows written across two calls compare equal
    // only if they split at the same places.
    for (const std::string& row : sink.rows)
        out += row + "\n";
    return out;
}

// The rows run together: a row that ends at a space keeps it, so a sentence
// split over two rows reads whole again.
std::string flat(std::string rows)
{
    // Only newlines go; the spaces the rows kept remain, which is what lets `find` match a
    // sentence that spans rows.
    std::erase(rows, '\n');
    return rows;
}

std::string plainRows(const std::string& bytes)
{
    MemorySource raw(bytes);
    return rowsOf(raw);
}

// `chunk` caps how many bytes one read of the raw source hands back; SIZE_MAX leaves reads
// uncapped, while 1 or 4097 makes stream headers straddle reads.
std::string inflatedRows(const std::string& bytes, std::size_t chunk = SIZE_MAX, InflateSettings settings = {})
{
    MemorySource raw(bytes, chunk);
    InflatingSource source(raw, settings);
    return rowsOf(source);
}

// Each pass wraps the previous result in another gzip member, so depth 4 gives gzip of gzip of
// gzip of gzip of the text.
std::string nestedGzip(std::string bytes, int depth)
{
    for (int i = 0; i < depth; ++i)
        bytes = testing::gzipMember(bytes);
    return bytes;
}

const std::string kFirst = "Quarrow finds the first sentence";
const std::string kSecond = "The second sentence hides here too";
const std::string kPlain = "Plain words between the streams";

// zstd keeps the literals of a short text as they are; among a few
// kilobytes of letters it codes them too.
std::string amongLetters(const std::string& text)
{
    // Seed 21 makes the filler the same on every run; each byte is folded into a to z by its value
    // mod 26, for example 200 becomes 200 % 26 = 18, the letter s.
    std::string letters = testing::randomBytes(4000, 21);
    for (char& c : letters)
        c = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
    // The spaces keep the sentence apart from the filler letters, so it reads as its own words
    // once decoded.
    return letters + " " + text + " " + letters;
}

// `hidden` sentences must appear only in the inflated scan, which proves they were compressed;
// `plain` ones must appear in both scans.
struct FixtureCase {
    const char* name;
    std::function<std::string()> make;
    std::vector<std::string> hidden;  // found only by looking inside
    std::vector<std::string> plain;   // stored as they are
};

std::vector<FixtureCase> fixtureCases()
{
    using namespace testing;
    // Built once and captured by copy, so the nested and truncated zip cases reuse the same docx
    // bytes.
    const std::string docx = docxLike({kFirst, kSecond});
    return {
        {"docx", [] { return docxLike({kFirst, kSecond}); }, {kFirst, kSecond}, {}},
        {"odt", [] { return odtLike({kFirst, kSecond}); }, {kFirst, kSecond}, {"applicationvndoasisopendocumenttext"}},
        {"gzip", [] { return gzipMember(kFirst + " and " + kSecond); }, {kFirst, kSecond}, {}},
        {"two gzip members", [] { return gzipMember(kFirst) + gzipMember(kSecond); }, {kFirst, kSecond}, {}},
        {"pdf", [] { return pdfLike(kFirst, kPlain, kSecond); }, {kFirst, kSecond}, {kPlain}},
        {"png ztxt", [] { return pngWithZtxt(kFirst + ". " + kSecond); }, {kFirst, kSecond}, {}},
        {"zip in zip", [docx] { return zipArchive({{"inner.docx", docx}, {"readme.txt", kPlain, false}}); },
         {kFirst, kSecond}, {kPlain}},
        {"gzip in stored zip member", [] { return zipArchive({{"a.gz", gzipMember(kFirst), false}}); }, {kFirst}, {}},
        {"zip without its central directory",
         [docx] { return docx.substr(0, docx.find(std::string("PK\1\2", 4))) + kPlain; }, {kFirst, kSecond}, {kPlain}},
        {"four containers deep", [] { return nestedGzip(kFirst, 4); }, {kFirst}, {}},
        {"xz", [] { return kPlain + " " + xzStream(kFirst + " and " + kSecond) + kPlain; }, {kFirst, kSecond}, {kPlain}},
        {"zstd", [] { return kPlain + " " + zstdFrame(amongLetters(kFirst + " and " + kSecond)) + kPlain; },
         {kFirst, kSecond}, {kPlain}},
        {"bzip2", [] { return kPlain + " " + bzip2Stream(kFirst + " and " + kSecond) + kPlain; }, {kFirst, kSecond},
         {kPlain}},
        {"two zstd frames and two bzip2 streams",
         [] {
             // Frames and streams of two formats alternate back to back with nothing between them,
             // so each end must be found exactly for the next start to be seen.
             return zstdFrame(amongLetters(kFirst)) + bzip2Stream(kSecond) + zstdFrame(amongLetters(kSecond)) +
                    bzip2Stream(kFirst);
         },
         {kFirst, kSecond}, {}},
        {"zstd in zip", [] { return zipArchive({{"a.zst", zstdFrame(kFirst)}, {"readme.txt", kPlain, false}}); },
         {kFirst}, {kPlain}},
        {"xz in gzip", [] { return gzipMember(xzStream(kFirst) + kPlain + bzip2Stream(kSecond)); }, {kFirst, kSecond},
         {}},
    };
}

// For every case the same bytes are scanned twice, once raw and once through InflatingSource, and
// the flattened rows are searched.
TEST(InflateTest, EverySentenceInsideCompressedDataIsFound)
{
    for (const FixtureCase& c : fixtureCases()) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.make();
        const std::string off = flat(plainRows(bytes));
        const std::string on = flat(inflatedRows(bytes));
        for (const std::string& sentence : c.hidden) {
            EXPECT_NE(on.find(sentence), std::string::npos) << sentence;
            // A hidden sentence visible in the raw scan would mean the fixture stored it
            // uncompressed, and the case would prove nothing.
            EXPECT_EQ(off.find(sentence), std::string::npos) << sentence;
        }
        for (const std::string& sentence : c.plain) {
            EXPECT_NE(on.find(sentence), std::string::npos) << sentence;
            // For odt the plain entry is the stored mimetype, whose slashes and dots the filter
            // drops, leaving one run of letters.
            EXPECT_NE(off.find(sentence), std::string::npos) << sentence;
        }
        // A stream start that straddles reads, byte-sized or odd, is found alike.
        const std::string rows = inflatedRows(bytes);
        // Feeding one byte per read, or 4097, must give exactly the rows of an uncapped read.
        EXPECT_EQ(inflatedRows(bytes, 1), rows);
        EXPECT_EQ(inflatedRows(bytes, 4097), rows);
    }
}

TEST(InflateTest, ContainersPastTheFourthStayCompressed)
{
    // Four nested gzip members are all unwrapped, but a fifth level leaves kFirst unfound, so
    // nesting is followed to depth four only.
    EXPECT_NE(flat(inflatedRows(nestedGzip(kFirst, 4))).find(kFirst), std::string::npos);
    EXPECT_EQ(flat(inflatedRows(nestedGzip(kFirst, 5))).find(kFirst), std::string::npos);
}

TEST(InflateTest, ABrokenStreamKeepsWhatInflatedAndTheScanGoesOn)
{
    // Random words between the numbered sentences keep the streams long
    // enough to cut within them, and bzip2's 100 kB blocks several.
    std::string text;
    // Each line is at least 44 bytes, so the 6000 lines exceed 264 kB; the changing numbers keep
    // the compressed streams from shrinking to a few bytes.
    for (int i = 0; i < 6000; ++i)
        text += kFirst + " number " + std::to_string(i) + " " + std::to_string(std::hash<int>{}(i * 7919)) + " ";
    struct Format {
        const char* name;
        std::string stream;
    };
    const Format formats[] = {
        {"gzip", testing::gzipMember(text + kSecond)},
        {"xz", testing::xzStream(text + kSecond)},
        {"zstd", testing::zstdFrame(text + kSecond)},
        {"bzip2", testing::bzip2Stream(text + kSecond, 1)},
    };
    for (const Format& format : formats) {
        const std::string& stream = format.stream;
        std::string damaged = stream;
        // Sixteen bytes starting three quarters into the stream are overwritten with 0xff, past
        // the early blocks that hold "number 0".
        for (std::size_t i = stream.size() * 3 / 4; i < stream.size() * 3 / 4 + 16; ++i)
            damaged[i] = static_cast<char>(0xff);
        // Both cases end with a newline and kPlain after the broken stream, so the scan must
        // resume on raw bytes after the failure.
        const std::pair<const char*, std::string> cases[] = {
            {"truncated", stream.substr(0, stream.size() * 3 / 4) + "\n" + kPlain},
            {"damaged", damaged + "\n" + kPlain},
        };
        for (const auto& [name, bytes] : cases) {
            SCOPED_TRACE(std::string(format.name) + " " + name);
            const std::string on = flat(inflatedRows(bytes));
            EXPECT_NE(on.find(kFirst + " number 0 "), std::string::npos);
            // kSecond sits only at the very end of the text, after the cut or damage, so it must
            // never be emitted.
            EXPECT_EQ(on.find(kSecond), std::string::npos);
            EXPECT_NE(on.find(kPlain), std::string::npos);
        }
    }
}

// Every 64 KiB random block is followed by zlib, gzip and zip local-header signatures and then by
// the xz, zstd and bzip2 magics with 300 random bytes; seeds i and i + 1000 keep each block
// distinct.
TEST(InflateTest, BytesWithoutCompressedDataScanAsWithoutTheOption)
{
    // Random bytes hold many two-byte zlib headers; none is taken, so the
    // rows are those of the plain scan. Real headers in text, too.
    // The xz, zstd and bzip2 magics, followed by random bytes, too.
    std::string bytes;
    for (int i = 0; i < 64; ++i) {
        const auto seed = static_cast<std::uint64_t>(i);
        bytes += testing::randomBytes(64 * 1024, seed) + std::string("x\x9c", 2) + "x^" + kPlain +
                 std::string("\x1f\x8b\x08\0", 4) + "PK\3\4" + kPlain;
        for (const std::string& magic : {std::string("\xfd" "7zXZ\0\0\x04", 8), std::string("\x28\xb5\x2f\xfd", 4),
                                        std::string("BZh91AY&SY")})
            bytes += magic + testing::randomBytes(300, seed + 1000) + kPlain;
    }
    // Equality with the plain scan means no false start emitted decoded bytes or swallowed raw
    // ones, also when reads are three bytes long.
    EXPECT_EQ(inflatedRows(bytes), plainRows(bytes));
    EXPECT_EQ(inflatedRows(bytes, 3), plainRows(bytes));
}

// Three marks are expected: raw from output 0, inflated from the zlib start, raw again after it.
// With the 11-byte head and the 32-byte kFirst, mark 1 sits at output and file offset 11, mark 2
// at output 43 and file offset 11 plus the stream's size.
TEST(InflateTest, OriginsNameTheStreamEachRunCameFrom)
{
    const std::string head = "plain head ";
    const std::string stream = testing::zlibStream(kFirst);
    const std::string bytes = head + stream + "plain tail";
    MemorySource raw(bytes);
    InflatingSource source(raw);
    std::vector<OriginMark> marks;
    source.setOriginListener([&marks](const OriginMark& mark) { marks.push_back(mark); });
    rowsOf(source);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].outputPosition, 0u);
    EXPECT_FALSE(marks[0].inflated);
    EXPECT_EQ(marks[1].outputPosition, head.size());
    EXPECT_EQ(marks[1].fileOffset, head.size());
    EXPECT_TRUE(marks[1].inflated);
    EXPECT_EQ(marks[2].outputPosition, head.size() + kFirst.size());
    EXPECT_EQ(marks[2].fileOffset, head.size() + stream.size());
    EXPECT_FALSE(marks[2].inflated);
    // Every raw byte, including the tail after the stream, must be counted as consumed.
    EXPECT_EQ(source.rawBytesConsumed(), bytes.size());
}

// The limit is the larger of factor times input size and a floor, saturating on overflow. By
// default that is 100 and 1 GiB: 10 MiB gives 1000 MiB, under the floor; 11 MiB gives 1100 MiB;
// UINT64_MAX / 2 times 100 clamps to UINT64_MAX.
TEST(InflateTest, DefaultLimitIsAHundredTimesTheInputAndAtLeastOneGiB)
{
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    const InflateSettings defaults;
    EXPECT_EQ(inflateByteLimit(0, defaults), kGiB);
    EXPECT_EQ(inflateByteLimit(10 * 1024 * 1024, defaults), kGiB);  // 1000 MiB is less
    EXPECT_EQ(inflateByteLimit(11 * 1024 * 1024, defaults), 1100u * 1024 * 1024);
    EXPECT_EQ(inflateByteLimit(kGiB, defaults), 100 * kGiB);
    EXPECT_EQ(inflateByteLimit(UINT64_MAX / 2, defaults), UINT64_MAX);
    InflateSettings raised;
    raised.factor = 1000;
    EXPECT_EQ(inflateByteLimit(kGiB, raised), 1000 * kGiB);
}

// Ten gigabytes of zeros compress to under 12 MB here. With factor 2 and an 8 MiB floor, the limit
// is twice the input size, far below what the bomb would inflate to.
TEST(InflateTest, ABombStopsAtItsLimitWithANote)
{
    constexpr std::uint64_t kTenGB = 10'000'000'000;
    testing::ZeroBombSource bomb(kTenGB);
    const std::uint64_t size = *bomb.size();
    ASSERT_LT(size, 12'000'000u);
    InflateSettings settings;
    settings.factor = 2;
    settings.floorBytes = 8 << 20;
    InflatingSource source(bomb, settings);
    rowsOf(source);
    const std::uint64_t limit = inflateByteLimit(size, settings);
    // Output may exceed the limit only by the raw input passed through plus kTrialBytes, and must
    // reach at least the limit before stopping.
    EXPECT_LE(source.outputPosition(), size + limit + InflatingSource::kTrialBytes);
    EXPECT_GE(source.outputPosition(), limit);
    EXPECT_EQ(source.rawBytesConsumed(), size);
    ASSERT_EQ(source.notes().size(), 1u);
    EXPECT_EQ(source.notes()[0], "the compressed data at offset 0 was cut off at " + std::to_string(limit) +
                                     " inflated bytes, the limit for this file");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in KiB, so the whole test process must peak under 64 MiB.
    EXPECT_LT(usage.ru_maxrss, 64 * 1024);  // KiB
}

TEST(InflateTest, XzAndZstdBombsStopAtTheirLimitWithANote)
{
    struct Bomb {
        const char* name;
        std::string bytes;
    };
    // 64 MiB of zeros squeezed under 64 KiB. With kPlain's 31 bytes, twice the size stays under 8
    // MiB, so the floor of 8 MiB is the limit for both bombs.
    constexpr std::uint64_t kZeros = std::uint64_t{64} << 20;
    const Bomb bombs[] = {{"xz", testing::xzZeroBomb(kZeros)}, {"zstd", testing::zstdZeroBomb(kZeros)}};
    for (const Bomb& bomb : bombs) {
        SCOPED_TRACE(bomb.name);
        ASSERT_LT(bomb.bytes.size(), 64u * 1024);
        InflateSettings settings;
        settings.factor = 2;
        settings.floorBytes = 8 << 20;
        MemorySource raw(bomb.bytes + kPlain);
        InflatingSource source(raw, settings);
        const std::string rows = flat(rowsOf(source));
        const std::uint64_t size = bomb.bytes.size() + kPlain.size();
        const std::uint64_t limit = inflateByteLimit(size, settings);
        EXPECT_LE(source.outputPosition(), size + limit + InflatingSource::kTrialBytes);
        EXPECT_GE(source.outputPosition(), limit);
        EXPECT_EQ(source.rawBytesConsumed(), size);
        ASSERT_EQ(source.notes().size(), 1u);
        EXPECT_EQ(source.notes()[0], "the compressed data at offset 0 was cut off at " + std::to_string(limit) +
                                         " inflated bytes, the limit for this file");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 64 * 1024);  // KiB
}

TEST(InflateTest, AStreamNeedingMoreMemoryThanAllowedIsLeftAsItIsWithANote)
{
    // A frame that repeats one letter 300 times, with the largest window
    // allowed and with one twice as large.
    const std::string run(300, 'q');
    // Window log kZstdWindowLogMax must decode. One more doubles the window, which must be refused
    // without decoding.
    const std::string allowed = testing::zstdRepeatFrame(kZstdWindowLogMax, 'q', 300);
    const std::string tooLarge = testing::zstdRepeatFrame(kZstdWindowLogMax + 1, 'q', 300);
    const std::string head = kPlain + " ";

    MemorySource fits(head + allowed + " " + kPlain);
    InflatingSource fitsSource(fits);
    EXPECT_NE(rowsOf(fitsSource).find(run), std::string::npos);
    EXPECT_TRUE(fitsSource.notes().empty());

    const std::string bytes = head + tooLarge + " " + kPlain;
    MemorySource refused(bytes);
    InflatingSource refusedSource(refused);
    // The refused frame scans exactly as raw bytes, and the note gives its offset as head.size(),
    // 31 bytes of kPlain plus the space.
    EXPECT_EQ(rowsOf(refusedSource), plainRows(bytes));
    ASSERT_EQ(refusedSource.notes().size(), 1u);
    EXPECT_EQ(refusedSource.notes()[0], "the compressed data at offset " + std::to_string(head.size()) +
                                            " needs more memory to decompress than allowed, and was left as it is");
}

// quarrow-scan -z end to end.
class InflateCliTest : public ::testing::Test {
protected:
    testing::TempDir dir;

    struct Ran {
        testing::ChildEnd end;
        std::string out;
        std::string err;
    };

    // The child's stdout and stderr go to files in the temp dir, truncated on each call, which are
    // read back after the child has ended.
    Ran run(const std::vector<std::string>& args)
    {
        const std::string outPath = (dir.path() / "stdout").string();
        const std::string errPath = (dir.path() / "stderr").string();
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        testing::ChildEnd end;
        {
            // The file descriptors are closed only after the child object's scope ends.
            testing::ChildProcess child(std::string(QUARROW_BIN_DIR) + "/quarrow-scan", args, {-1, out, err});
            // The bomb inflates a whole GiB, slow on a busy machine.
            end = child.wait(std::chrono::seconds(180));
        }
        ::close(out);
        ::close(err);
        return {end, testing::readWholeFile(outPath), testing::readWholeFile(errPath)};
    }
};

TEST_F(InflateCliTest, InflateOptionFindsTheTextAndWithoutItNothingChanges)
{
    const std::string path = dir.write("doc.docx", testing::docxLike({kFirst, kSecond}));
    const Ran on = run({"-z", "-s", " ", "-w", "200", path});
    EXPECT_EQ(on.end.exitCode, 0);
    EXPECT_EQ(on.err, "");
    EXPECT_NE(on.out.find(kFirst), std::string::npos);
    EXPECT_NE(on.out.find(kSecond), std::string::npos);
    // Without -z, --inflate-limit alone must produce the same output as -z.
    EXPECT_EQ(run({"--inflate-limit=1000", "-s", " ", "-w", "200", path}).out, on.out);

    const Ran off = run({"-s", " ", "-w", "200", path});
    EXPECT_EQ(off.out.find(kFirst), std::string::npos);
    // The engine's rows without the option, as quarrow-scan printed them before.
    testing::RecordingSink sink;
    SymbolSet space;
    space.set(0);
    // The child's output without the option must match, byte for byte, the rows scanFile gives for
    // the same file with width 200.
    scanFile(path, readScanLimits("30000", "200"), space, sink);
    std::string expected;
    for (const std::string& row : sink.rows)
        expected += row + "\n";
    EXPECT_EQ(off.out, expected);
}

TEST_F(InflateCliTest, BadLimitFactorIsAUsageError)
{
    // Zero, negative, non-numeric, empty and trailing-junk factors must all give exit status 2 and
    // exactly this message. No other error about the missing file nofile appears on stderr.
    for (const char* value : {"0", "-3", "ten", "", "5x"}) {
        const Ran ran = run({std::string("--inflate-limit=") + value, "nofile"});
        EXPECT_EQ(ran.end.exitCode, 2) << value;
        EXPECT_EQ(ran.err, std::string("quarrow-scan: '") + value +
                               "' is not a valid inflate limit factor\nTry 'quarrow-scan --help'.\n");
    }
}

TEST_F(InflateCliTest, ABombPastTheDefaultLimitEndsWithANoteAndSuccess)
{
    // Just over 1 GiB of zeros from about a megabyte: the default limit.
    testing::ZeroBombSource bomb((std::uint64_t{1} << 30) + (16 << 20));
    std::string bytes;
    std::vector<char> buffer(1 << 16);
    // The loop stops when a read returns zero bytes, so `bytes` holds the whole compressed bomb.
    while (const std::size_t got = bomb.read(buffer.data(), buffer.size()))
        bytes.append(buffer.data(), got);
    const std::string path = dir.write("bomb.gz", bytes + kPlain);
    const Ran ran = run({"-z", "-s", " ", path});
    EXPECT_EQ(ran.end.exitCode, 0);
    EXPECT_EQ(ran.err, "quarrow-scan: note: the compressed data at offset 0 was cut off at 1073741824 "
                       "inflated bytes, the limit for this file\n");
    // kPlain after the cut-off bomb is still scanned, and the run still exits with 0.
    EXPECT_NE(ran.out.find(kPlain), std::string::npos);
}

}  // namespace
}  // namespace quarrow

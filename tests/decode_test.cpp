// Looking inside compressed data: zip, gzip, zlib, xz, zstd and bzip2 streams
// found in the bytes are scanned as the bytes they decode to, on fixtures
// made here; through the decoding source, the session and quarrow-scan -z.
#include "base/char_filter.h"
#include "base/messages.h"
#include "decode/decoding_source.h"
#include "decode/deflate_decoder.h"
#include "decode/stream_decoder.h"
#include "decode/stream_format.h"
#include "io/byte_source.h"
#include "rows/scan.h"
#include "session/placing_sinks.h"
#include "session/scan_session.h"
#include "support/child_process.h"
#include "support/compressed_fixtures.h"
#include "support/memory_source.h"
#include "support/recording_sink.h"
#include "support/run_program.h"
#include "support/xz_zstd_bzip2_fixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <poll.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace quarrow {
namespace {

using testing::MemorySource;

// Letters, digits and the space, in long rows, joined one per line.
std::string rowsOf(ByteSource& source)
{
    testing::RecordingSink sink;
    SymbolSet symbols;
    symbols.set(static_cast<std::size_t>(*symbolIndex(' ')));
    ScanOptions options;
    options.readSize = 7777;
    scanSource(source, ScanLimits{1000000, 1000}, CharFilter(symbols), sink, options);
    std::string out;
    for (const std::string& row : sink.rows)
        out += row + "\n";
    return out;
}

// The rows run together: a row that ends at a space keeps it, so a sentence
// split over two rows reads whole again.
std::string flat(std::string rows)
{
    std::erase(rows, '\n');
    return rows;
}

std::string plainRows(const std::string& bytes)
{
    MemorySource raw(bytes);
    return rowsOf(raw);
}

std::string decodedRows(const std::string& bytes, std::size_t chunk = SIZE_MAX, const ScanOptions& tuning = {})
{
    MemorySource raw(bytes, chunk);
    DecodingSource source(raw, {}, tuning);
    return rowsOf(source);
}

std::vector<std::string> decodedRowList(const std::string& bytes)
{
    MemorySource raw(bytes);
    DecodingSource source(raw);
    testing::RecordingSink sink;
    SymbolSet symbols;
    symbols.set(static_cast<std::size_t>(*symbolIndex(' ')));
    scanSource(source, ScanLimits{1000000, 1000}, CharFilter(symbols), sink);
    return sink.rows;
}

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
    std::string letters = testing::randomBytes(4000, 21);
    for (char& c : letters)
        c = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
    return letters + " " + text + " " + letters;
}

struct FixtureCase {
    const char* name;
    std::function<std::string()> make;
    std::vector<std::string> hidden;  // found only by looking inside
    std::vector<std::string> plain;   // stored as they are
};

std::vector<FixtureCase> fixtureCases()
{
    using namespace testing;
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

TEST(DecodeTest, EverySentenceInsideCompressedDataIsFound)
{
    for (const FixtureCase& c : fixtureCases()) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.make();
        const std::string off = flat(plainRows(bytes));
        const std::string on = flat(decodedRows(bytes));
        for (const std::string& sentence : c.hidden) {
            EXPECT_NE(on.find(sentence), std::string::npos) << sentence;
            EXPECT_EQ(off.find(sentence), std::string::npos) << sentence;
        }
        for (const std::string& sentence : c.plain) {
            EXPECT_NE(on.find(sentence), std::string::npos) << sentence;
            EXPECT_NE(off.find(sentence), std::string::npos) << sentence;
        }
        // A stream start that straddles reads, byte-sized or odd, is found alike.
        const std::string rows = decodedRows(bytes);
        EXPECT_EQ(decodedRows(bytes, 1), rows);
        EXPECT_EQ(decodedRows(bytes, 4097), rows);
    }
}

TEST(DecodeTest, ContainersPastTheFourthStayCompressedWithANote)
{
    const std::string head = kPlain + " ";
    for (const int depth : {4, 5, 6}) {
        SCOPED_TRACE(depth);
        MemorySource raw(head + nestedGzip(kFirst, depth) + " " + kPlain);
        DecodingSource source(raw);
        const std::string rows = flat(rowsOf(source));
        EXPECT_EQ(rows.find(kFirst) != std::string::npos, depth <= DecodingSource::kMaxDepth);
        EXPECT_NE(rows.rfind(kPlain), rows.find(kPlain));
        if (depth <= DecodingSource::kMaxDepth) {
            EXPECT_TRUE(source.notes().empty());
            continue;
        }
        // One note for the outermost stream, however deep the nesting goes on.
        ASSERT_EQ(source.notes().size(), 1u);
        EXPECT_EQ(source.notes()[0], "the compressed data at offset " + std::to_string(head.size()) +
                                         " holds compressed data nested more than 4 deep, which was left as it is");
    }
}

// A zip member whose name and extra field pass the look-ahead cannot be
// judged; it stays as it is, but the user is told where.
TEST(DecodeTest, AZipMemberWithAHeaderTooLongToJudgeIsNoted)
{
    std::string header("PK\3\4\x14\0\0\0\x08\0", 10);
    header += std::string(16, '\0');               // time, date, crc and sizes
    header += std::string("\xff\xff\xff\xff", 4);  // name and extra field: 64 KiB each
    header += std::string(2 * 65535, 'n');
    const std::string head = kPlain + " ";
    MemorySource raw(head + header + testing::deflateBytes(kFirst, -15) + " " + kPlain);
    DecodingSource source(raw);
    EXPECT_EQ(flat(rowsOf(source)).find(kFirst), std::string::npos);
    const std::vector<std::string> notes = source.notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "the zip data at offset " + std::to_string(head.size()) + " has a header of " +
                            std::to_string(30 + 2 * 65535) + " bytes, too long to look past, and was left as it is");
}

TEST(DecodeTest, ABrokenStreamKeepsWhatDecodedAndTheScanGoesOn)
{
    // Random words between the numbered sentences keep the streams long
    // enough to cut within them, and bzip2's 100 kB blocks several.
    std::string text;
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
        for (std::size_t i = stream.size() * 3 / 4; i < stream.size() * 3 / 4 + 16; ++i)
            damaged[i] = static_cast<char>(0xff);
        const std::pair<const char*, std::string> cases[] = {
            {"truncated", stream.substr(0, stream.size() * 3 / 4) + "\n" + kPlain},
            {"damaged", damaged + "\n" + kPlain},
        };
        for (const auto& [name, bytes] : cases) {
            SCOPED_TRACE(std::string(format.name) + " " + name);
            const std::string on = flat(decodedRows(bytes));
            EXPECT_NE(on.find(kFirst + " number 0 "), std::string::npos);
            EXPECT_EQ(on.find(kSecond), std::string::npos);
            EXPECT_NE(on.find(kPlain), std::string::npos);
        }
    }
}

TEST(DecodeTest, BytesWithoutCompressedDataScanAsWithoutTheOption)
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
    EXPECT_EQ(decodedRows(bytes), plainRows(bytes));
    EXPECT_EQ(decodedRows(bytes, 3), plainRows(bytes));
    // Every path's stream-start finder, each with its thousands of false starts.
    for (ScanPath path : kScanPaths) {
        if (!scanPathSupported(path))
            continue;
        SCOPED_TRACE(scanPathName(path));
        ScanOptions tuning;
        tuning.path = path;
        EXPECT_EQ(decodedRows(bytes, 4097, tuning), plainRows(bytes));
    }
}

TEST(DecodeTest, OriginsNameTheStreamEachRunCameFrom)
{
    const std::string head = "plain head ";
    const std::string stream = testing::zlibStream(kFirst);
    const std::string bytes = head + stream + "plain tail";
    MemorySource raw(bytes);
    DecodingSource source(raw);
    std::vector<OriginMark> marks;
    source.setOriginListener([&marks](const OriginMark& mark) { marks.push_back(mark); });
    rowsOf(source);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].outputPosition, 0u);
    EXPECT_EQ(marks[0].stream, nullptr);
    EXPECT_EQ(marks[1].outputPosition, head.size());
    EXPECT_EQ(marks[1].fileOffset, head.size());
    ASSERT_NE(marks[1].stream, nullptr);
    EXPECT_STREQ(marks[1].stream->name, "zlib");
    EXPECT_EQ(marks[2].outputPosition, head.size() + kFirst.size());
    EXPECT_EQ(marks[2].fileOffset, head.size() + stream.size());
    EXPECT_EQ(marks[2].stream, nullptr);
    EXPECT_EQ(source.rawBytesConsumed(), bytes.size());
}

TEST(DecodeTest, DefaultLimitIsAHundredTimesTheInputAndAtLeastOneGiB)
{
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    const DecodeSettings defaults;
    EXPECT_EQ(decodedByteLimit(0, defaults), kGiB);
    EXPECT_EQ(decodedByteLimit(10 * 1024 * 1024, defaults), kGiB);  // 1000 MiB is less
    EXPECT_EQ(decodedByteLimit(11 * 1024 * 1024, defaults), 1100u * 1024 * 1024);
    EXPECT_EQ(decodedByteLimit(kGiB, defaults), 100 * kGiB);
    EXPECT_EQ(decodedByteLimit(UINT64_MAX / 2, defaults), UINT64_MAX);
    DecodeSettings raised;
    raised.factor = 1000;
    EXPECT_EQ(decodedByteLimit(kGiB, raised), 1000 * kGiB);
}

// A file made of pieces whose places are known: the file's own bytes, and
// compressed streams with the number of bytes each yields.
struct Piece {
    std::string bytes;
    std::uint64_t outputLength;
    const char* stream;  // the format's name; null: the bytes come out as they are
};

Piece rawPiece(const std::string& text)
{
    return {text, text.size(), nullptr};
}

// What `data` yields once looked inside, nested streams decoded too.
std::uint64_t yieldOf(const std::string& data)
{
    MemorySource raw(data);
    DecodingSource source(raw);
    std::string sink(64 * 1024, '\0');
    while (source.read(sink.data(), sink.size()) != 0) {
    }
    return source.outputPosition();
}

// A zip archive cut where its members' deflated data begin and end.
std::vector<Piece> zipPieces(const std::vector<testing::ZipMember>& members)
{
    const std::string zip = testing::zipArchive(members);
    const auto le = [&zip](std::size_t at, int bytes) {
        std::size_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = v * 256 + static_cast<unsigned char>(zip[at + static_cast<std::size_t>(i)]);
        return v;
    };
    std::vector<Piece> pieces;
    std::size_t at = 0;
    for (const testing::ZipMember& m : members) {
        const std::size_t dataStart = at + 30 + le(at + 26, 2) + le(at + 28, 2);
        const std::size_t dataEnd = dataStart + le(at + 18, 4);
        pieces.push_back(rawPiece(zip.substr(at, dataStart - at)));
        pieces.push_back({zip.substr(dataStart, dataEnd - dataStart), yieldOf(m.data), "zip"});
        at = dataEnd;
    }
    pieces.push_back(rawPiece(zip.substr(at)));
    return pieces;
}

struct OriginCase {
    const char* name;
    std::vector<Piece> pieces;

    std::string file() const
    {
        std::string out;
        for (const Piece& p : pieces)
            out += p.bytes;
        return out;
    }

    // Where the byte the source yields at `position` lies, by the pieces.
    Origin expected(std::uint64_t position) const
    {
        std::uint64_t fileOffset = 0;
        std::uint64_t output = 0;
        for (const Piece& p : pieces) {
            if (position < output + p.outputLength) {
                if (p.stream == nullptr)
                    return {fileOffset + (position - output), nullptr, 0};
                return {fileOffset, p.stream, position - output};
            }
            fileOffset += p.bytes.size();
            output += p.outputLength;
        }
        return {fileOffset + (position - output), nullptr, 0};  // the end
    }
};

std::vector<OriginCase> originCases()
{
    using testing::ZipMember;
    const std::string words = "Words that sit inside a stream and span a few rows";
    const std::string inner = testing::zipArchive({{"inner.txt", "The nested member speaks up here"}});
    OriginCase all{"raw, zlib, raw, gzip, zip of two, nested zip, raw", {}};
    all.pieces = {rawPiece("Plain words open the file "), {testing::zlibStream(words), words.size(), "zlib"},
                  rawPiece(" plain words between "), {testing::gzipMember(kFirst), kFirst.size(), "gzip"}};
    const std::vector<std::vector<ZipMember>> zips = {{{"a.txt", kSecond}, {"b.txt", kPlain}}, {{"inner.zip", inner}}};
    for (const auto& zip : zips) {
        for (Piece& p : zipPieces(zip))
            all.pieces.push_back(std::move(p));
    }
    all.pieces.push_back(rawPiece(" and plain words close it"));
    return {
        all,
        {"a stream first", {{testing::gzipMember(words), words.size(), "gzip"}, rawPiece(" tail words")}},
        {"streams side by side",
         {rawPiece("head "), {testing::gzipMember(kFirst), kFirst.size(), "gzip"},
          {testing::gzipMember(kSecond), kSecond.size(), "gzip"},
          {testing::zlibStream(words), words.size(), "zlib"}, rawPiece(" tail")}},
        {"xz, zstd and bzip2 between raw words",
         {rawPiece("head "), {testing::xzStream(words), words.size(), "xz"}, rawPiece(" between "),
          {testing::zstdFrame(kFirst), kFirst.size(), "zstd"},
          {testing::bzip2Stream(kSecond), kSecond.size(), "bzip2"}, rawPiece(" tail")}},
    };
}

class RecordingStrings : public StringSink {
public:
    std::vector<FoundString> strings;
    std::vector<std::string> texts;
    void found(const FoundString& s) override
    {
        strings.push_back(s);
        texts.emplace_back(s.text);
    }
};

// Through a session, each row and string from decoded bytes sits at its
// outermost stream's offset, one from the file's own bytes at its own;
// offsets never decrease.
TEST(DecodeTest, RowsAndStringsSitWhereTheirBytesLieInTheFile)
{
    SymbolSet space;
    space.set(static_cast<std::size_t>(*symbolIndex(' ')));
    for (const OriginCase& c : originCases()) {
        const std::string bytes = c.file();
        for (const std::size_t chunk : {SIZE_MAX, std::size_t{1}, std::size_t{4097}}) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(chunk));
            ScanOptions tuning;
            tuning.readSize = 13;

            const SessionSettings lookInside{DecodeSettings{}, tuning};

            // The rows where the decoded output has them, then placed.
            MemorySource raw(bytes, chunk);
            DecodingSource unplacedSource(raw);
            testing::RecordingSink unplaced;
            scanSource(unplacedSource, ScanLimits{100000, 12}, CharFilter(space), unplaced, tuning);
            MemorySource raw2(bytes, chunk);
            testing::RecordingSink placed;
            ScanSession(raw2, lookInside).scanRows(ScanLimits{100000, 12}, CharFilter(space), placed);

            ASSERT_EQ(placed.rows, unplaced.rows);
            ASSERT_GT(placed.rows.size(), 3u);
            for (std::size_t i = 0; i < placed.rows.size(); ++i) {
                EXPECT_EQ(placed.offsets[i], c.expected(unplaced.offsets[i]).fileOffset) << placed.rows[i];
                if (i > 0) {
                    EXPECT_LE(placed.offsets[i - 1], placed.offsets[i]) << placed.rows[i];
                }
            }
            EXPECT_LE(placed.offsets.back(), bytes.size());

            // The strings, with where they lie inside their streams.
            MemorySource raw3(bytes, chunk);
            DecodingSource unplacedStrings(raw3);
            RecordingStrings before;
            StringsOptions options;
            options.symbols = space;
            scanStrings(unplacedStrings, options, before, tuning);
            MemorySource raw4(bytes, chunk);
            RecordingStrings after;
            ScanSession(raw4, lookInside).scanStrings(options, after);
            ASSERT_EQ(after.texts, before.texts);
            for (std::size_t i = 0; i < after.strings.size(); ++i) {
                SCOPED_TRACE(after.texts[i]);
                const Origin want = c.expected(before.strings[i].offset);
                ASSERT_TRUE(after.strings[i].origin);
                EXPECT_EQ(after.strings[i].offset, want.fileOffset);
                EXPECT_EQ(after.strings[i].origin->fileOffset, want.fileOffset);
                EXPECT_STREQ(after.strings[i].origin->containerName(), want.containerName());
                EXPECT_EQ(after.strings[i].origin->decodedOffset, want.decodedOffset);
                EXPECT_FALSE(before.strings[i].origin);
            }
        }

        // From a file the raw bytes come through a second thread unless the
        // session says not to read ahead: the same rows at the same places.
        const auto placedRows = [&](ByteSource& raw, bool readAhead) {
            SessionSettings settings{DecodeSettings{}};
            settings.tuning.readAhead = readAhead;
            testing::RecordingSink placed;
            ScanSession(raw, settings).scanRows(ScanLimits{100000, 12}, CharFilter(space), placed);
            return std::make_pair(placed.rows, placed.offsets);
        };
        testing::TempDir dir;
        const std::string path = dir.write("case.bin", bytes);
        MemorySource memory(bytes);
        const auto expected = placedRows(memory, true);
        for (const bool readAhead : {true, false})
            EXPECT_EQ(placedRows(*FileSource::open(path), readAhead), expected) << c.name << " " << readAhead;
    }
}

// Broken streams send the scan back into bytes it passed: their rows still
// come in order.
TEST(DecodeTest, RowsAfterABrokenStreamStillComeInOrder)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += kFirst + " number " + std::to_string(i) + " ";
    const std::string stream = testing::gzipMember(text);
    std::string damaged = stream;
    for (std::size_t i = stream.size() / 2; i < stream.size() / 2 + 16; ++i)
        damaged[i] = static_cast<char>(0xff);
    for (const std::string& bytes : {kPlain + stream.substr(0, stream.size() / 2) + kPlain, kPlain + damaged + kPlain}) {
        MemorySource raw(bytes, 4097);
        testing::RecordingSink placed;
        ScanSession(raw, {DecodeSettings{}}).scanRows(ScanLimits{100000, 12}, CharFilter({}), placed);
        ASSERT_GT(placed.rows.size(), 100u);
        EXPECT_EQ(placed.offsets[0], 0u);
        EXPECT_NE(std::find(placed.offsets.begin(), placed.offsets.end(), kPlain.size()), placed.offsets.end());
        EXPECT_TRUE(std::is_sorted(placed.offsets.begin(), placed.offsets.end()));
        EXPECT_LE(placed.offsets.back(), bytes.size());
    }
}

// Tens of thousands of streams with no text in them, inside one row that
// waits for its end: the marks held stay a handful.
TEST(DecodeTest, MarksHeldStayFewWhateverTheNumberOfStreams)
{
    const std::string member = testing::gzipMember(std::string(5, '\0'));
    // The row begins inside the first stream, at offset 2.
    std::string bytes = "\x01\x01" + testing::gzipMember(std::string(3, '\x01') + "A");
    for (int i = 0; i < 40000; ++i)
        bytes += member;
    bytes += "B";
    bytes.append(3, '\0');
    bytes += "CDEF";

    struct Watching : testing::RecordingSink {
        const OriginMap* origins = nullptr;
        std::size_t most = 0;
        bool keepGoing(const ScanProgress&) override
        {
            most = std::max(most, origins->markCount());
            return true;
        }
    };
    struct WatchingStrings : RecordingStrings {
        const OriginMap* origins = nullptr;
        std::size_t most = 0;
        bool keepGoing(const ScanProgress&) override
        {
            most = std::max(most, origins->markCount());
            return true;
        }
    };
    {
        MemorySource raw(bytes);
        DecodingSource source(raw);
        OriginMap origins;
        source.setOriginListener(origins.listener());
        Watching watching;
        watching.origins = &origins;
        detail::PlacingRowSink placing(watching, origins, source);
        scanSource(source, ScanLimits{100000, 80}, CharFilter({}), placing);
        EXPECT_EQ(watching.rows, std::vector<std::string>{"ABCDEF"});
        EXPECT_EQ(watching.offsets, std::vector<std::uint64_t>{2});
        EXPECT_LE(watching.most, 4u);
    }
    for (const char* encodings : {"s", "all"}) {
        SCOPED_TRACE(encodings);
        MemorySource raw(bytes);
        DecodingSource source(raw);
        OriginMap origins;
        source.setOriginListener(origins.listener());
        WatchingStrings watching;
        watching.origins = &origins;
        detail::PlacingStringSink placing(watching, origins, source);
        StringsOptions options;
        options.utf16le = options.utf16be = std::string(encodings) == "all";
        scanStrings(source, options, placing);
        ASSERT_EQ(watching.texts, std::vector<std::string>{"CDEF"});
        EXPECT_EQ(watching.strings[0].offset, bytes.size() - 4);
        EXPECT_FALSE(watching.strings[0].origin->inStream());
        EXPECT_LE(watching.most, 4u);
    }
}

// Small files that decode to far more than the limit: each stops at it with
// one note, in little memory, and the whole file is still read.
TEST(DecodeTest, BombsStopAtTheirLimitWithANote)
{
    static constexpr std::uint64_t kTenGB = 10'000'000'000;
    constexpr std::uint64_t kZeros = std::uint64_t{64} << 20;
    using Open = std::function<std::unique_ptr<ByteSource>()>;
    struct Bomb {
        const char* name;
        Open open;
        std::uint64_t mostBytes;  // of the bomb itself
    };
    const auto inMemory = [](std::string bytes) -> Open {
        return [bytes = std::move(bytes)] { return std::make_unique<MemorySource>(bytes + kPlain); };
    };
    const Bomb bombs[] = {
        {"gzip, ten GB of zeros", []() -> std::unique_ptr<ByteSource> { return std::make_unique<testing::ZeroBombSource>(kTenGB); },
         12'000'000},
        {"xz", inMemory(testing::xzZeroBomb(kZeros)), 64 * 1024},
        {"zstd", inMemory(testing::zstdZeroBomb(kZeros)), 64 * 1024},
    };
    for (const Bomb& bomb : bombs) {
        SCOPED_TRACE(bomb.name);
        std::uint64_t size = 0;
        std::vector<char> buffer(1 << 16);
        for (const auto raw = bomb.open(); const std::size_t got = raw->read(buffer.data(), buffer.size());)
            size += got;
        ASSERT_LT(size, bomb.mostBytes + kPlain.size());
        const auto again = bomb.open();
        DecodeSettings settings;
        settings.factor = 2;
        settings.floorBytes = 8 << 20;
        DecodingSource source(*again, settings);
        rowsOf(source);
        const std::uint64_t limit = decodedByteLimit(size, settings);
        EXPECT_LE(source.outputPosition(), size + limit + DecodingSource::kTrialBytes);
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

// Notes are grouped by kind and place (the file's own bytes, or the
// outermost stream they lie in): a flood in one place is said a few times
// and counted, other places keep their own notes, and past a fixed number of
// groups the rest are only counted. The listener hears each note said, as
// it comes; the counts follow.
TEST(DecodeTest, NotesPastTheFirstFewOfAKindAndPlaceAreCounted)
{
    // zstd frame headers asking for a 2 GiB window, refused for memory.
    const std::string header("\x28\xb5\x2f\xfd\x00\xa8", 6);
    const auto headers = [&](int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += header;
        return out;
    };
    const auto memoryNote = [](std::size_t offset) {
        return "the compressed data at offset " + std::to_string(offset) +
               " needs more memory to decompress than allowed, and was left as it is";
    };
    std::string bytes = headers(100000);
    const std::size_t gzipAt = bytes.size() + 1;
    bytes += " " + testing::gzipMember(headers(1000));
    const std::size_t nestedAt = bytes.size() + 1;
    bytes += " " + nestedGzip(kFirst, 5);
    // More places, one note each, than groups are held.
    constexpr int kPlaces = 30;
    std::string refusedAmongWords = "words ";
    refusedAmongWords += header;
    refusedAmongWords += " words";
    const std::string place = " " + testing::gzipMember(refusedAmongWords);
    std::vector<std::size_t> placeAt;
    for (int i = 0; i < kPlaces; ++i) {
        placeAt.push_back(bytes.size() + 1);
        bytes += place;
    }
    MemorySource raw(bytes);
    DecodingSource source(raw);
    std::vector<std::string> heard;
    source.setNoteListener([&](const std::string& note) { heard.push_back(note); });
    rowsOf(source);

    std::vector<std::string> said;
    for (std::size_t i = 0; i < 5; ++i)
        said.push_back(memoryNote(i * header.size()));
    said.push_back(memoryNote(gzipAt));
    said.push_back("the compressed data at offset " + std::to_string(nestedAt) +
                   " holds compressed data nested more than 4 deep, which was left as it is");
    constexpr int kHeldPlaces = 16 - 3;
    for (int i = 0; i < kHeldPlaces; ++i)
        said.push_back(memoryNote(placeAt[static_cast<std::size_t>(i)]));
    EXPECT_EQ(heard, said);

    const std::string others =
        "and " + std::to_string(kPlaces - kHeldPlaces) + " more notes like these in other places";
    std::vector<std::string> all(said.begin(), said.begin() + 5);
    all.insert(all.end(), {"and 99995 more like it", said[5], "and 999 more like it"});
    all.insert(all.end(), said.begin() + 6, said.end());
    all.push_back(others);
    EXPECT_EQ(source.notes(), all);
    EXPECT_EQ(source.noteCounts(), (std::vector<std::string>{"and 99995 more like it: " + said[0],
                                                             "and 999 more like it: " + said[5], others}));
}

// A file whose reads fail with EIO once `good` bytes were handed out; read
// on any thread, it is read ahead as a regular file is.
class FailingAfter final : public ByteSource {
public:
    FailingAfter(std::string bytes, std::size_t good, bool anyThread)
        : bytes_(std::move(bytes)), good_(good), anyThread_(anyThread)
    {
    }
    bool readsOnAnyThread() const override { return anyThread_; }
    std::size_t read(char* buffer, std::size_t capacity) override
    {
        if (at_ >= good_)
            throw Error(messages::ioMessage(EIO));
        const std::size_t n = std::min({capacity, good_ - at_, std::size_t{4096}});
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    std::string bytes_;
    std::size_t good_;
    bool anyThread_;
    std::size_t at_ = 0;
};

TEST(DecodeTest, BytesReadBeforeAReadErrorAreScannedAndDecodedFirst)
{
    std::string text;
    for (int i = 0; text.size() < 1200000; ++i)
        text += "line " + std::to_string(i) + " of the inflated log\n";
    const std::string gzip = kPlain + " " + testing::gzipMember(text);
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t good;
    };
    const Case cases[] = {
        {"plain text", text, 300000},
        {"gzip", gzip, 100000},
        {"gzip, failing in its header", gzip, kPlain.size() + 4},
    };
    for (const Case& c : cases) {
        for (const bool anyThread : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (anyThread ? ", read ahead" : ""));
            FailingAfter failing(c.bytes, c.good, anyThread);
            DecodingSource source(failing);
            testing::RecordingSink sink;
            SymbolSet symbols;
            symbols.set(static_cast<std::size_t>(*symbolIndex(' ')));
            std::string error;
            try {
                scanSource(source, ScanLimits{1000000, 1000}, CharFilter(symbols), sink);
            } catch (const Error& e) {
                error = e.what();
            }
            EXPECT_EQ(error, messages::ioMessage(EIO));
            // As if the file ended there, but for the row the error cut.
            std::vector<std::string> cut = decodedRowList(c.bytes.substr(0, c.good));
            ASSERT_FALSE(cut.empty());
            cut.pop_back();
            EXPECT_GE(sink.rows.size(), cut.size());
            sink.rows.resize(std::min(sink.rows.size(), cut.size()));
            EXPECT_EQ(sink.rows, cut) << sink.rows.size() << " rows of " << cut.size();
        }
    }
}

// Two Huffman-only blocks of one letter each: with two codes of one bit,
// the last codes of a block can wait in the decoder's bit buffer, so a call
// with more output room ends the block without taking a byte.
std::string twoHuffmanOnlyBlocks()
{
    const std::string letters(2000, 'a');
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_HUFFMAN_ONLY);
    std::string out(8000, '\0');
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    for (const int flush : {Z_FULL_FLUSH, Z_FINISH}) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(letters.data()));
        z.avail_in = static_cast<uInt>(letters.size());
        deflate(&z, flush);
    }
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

TEST(DecodeTest, ABlockBoundaryIsPlacedInTheInputWhateverTheOutputRoom)
{
    const std::string compressed = twoHuffmanOnlyBlocks();
    const auto* in = reinterpret_cast<const std::uint8_t*>(compressed.data());
    // Where the first block ends, in the input, as one large call finds it.
    auto firstBoundary = [&](std::size_t firstRoom) -> std::int64_t {
        std::unique_ptr<StreamDecoder> decoder = makeDeflateDecoder(DeflateWrapping::Raw);
        EXPECT_TRUE(decoder->begin());
        std::vector<std::uint8_t> out(5000);
        std::size_t taken = 0;
        std::size_t given = 0;
        for (std::size_t room : {firstRoom, out.size() - firstRoom}) {
            const StreamDecoder::Step step =
                decoder->decode(in + taken, compressed.size() - taken, out.data() + given, room, true);
            if (step.blockStart) {
                const auto start = *step.blockStart;
                EXPECT_LE(start, static_cast<std::remove_const_t<decltype(start)>>(step.consumed));
                return static_cast<std::int64_t>(taken) + static_cast<std::int64_t>(start);
            }
            taken += step.consumed;
            given += step.produced;
        }
        return -1;
    };
    const std::int64_t boundary = firstBoundary(5000);
    ASSERT_GT(boundary, 0);
    for (std::size_t room = 1990; room < 2000; ++room) {
        SCOPED_TRACE(room);
        EXPECT_EQ(firstBoundary(room), boundary);
    }
}

TEST(DecodeTest, AStreamNeedingMoreMemoryThanAllowedIsLeftAsItIsWithANote)
{
    // A frame that repeats one letter 300 times, with the largest window
    // allowed and with one twice as large.
    const std::string run(300, 'q');
    const std::string allowed = testing::zstdRepeatFrame(kZstdWindowLogMax, 'q', 300);
    const std::string tooLarge = testing::zstdRepeatFrame(kZstdWindowLogMax + 1, 'q', 300);
    const std::string head = kPlain + " ";

    MemorySource fits(head + allowed + " " + kPlain);
    DecodingSource fitsSource(fits);
    EXPECT_NE(rowsOf(fitsSource).find(run), std::string::npos);
    EXPECT_TRUE(fitsSource.notes().empty());

    const std::string bytes = head + tooLarge + " " + kPlain;
    MemorySource refused(bytes);
    DecodingSource refusedSource(refused);
    EXPECT_EQ(rowsOf(refusedSource), plainRows(bytes));
    ASSERT_EQ(refusedSource.notes().size(), 1u);
    EXPECT_EQ(refusedSource.notes()[0], "the compressed data at offset " + std::to_string(head.size()) +
                                            " needs more memory to decompress than allowed, and was left as it is");
}

// Would-be streams that decode tens of kilobytes and then fail, one after
// another: the work spent on trials stays within the budget, once noted,
// and a real stream before them is still read.
TEST(DecodeTest, RefusedTrialsStayWithinTheirBudget)
{
    // 78 da, a raw deflate of 65,000 zeros flushed, and a byte no block starts with.
    std::string unit = "\x78\xda";
    {
        z_stream z{};
        ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        const std::string zeros(65000, '\0');
        std::string out(70000, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(zeros.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        ASSERT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);
        out.resize(out.size() - z.avail_out);
        deflateEnd(&z);
        unit += out + "\xff";
    }
    std::string falseStarts;
    for (int i = 0; i < 2000; ++i)
        falseStarts += unit;
    const std::string bytes = testing::gzipMember(kFirst) + falseStarts;

    MemorySource raw(bytes);
    DecodingSource source(raw);
    EXPECT_NE(flat(rowsOf(source)).find(kFirst), std::string::npos);
    // Each false start alone would cost 65,000 bytes: 130 MB without a budget.
    EXPECT_GT(source.refusedTrialWork(), DecodingSource::kTrialWorkAllowance);
    EXPECT_LE(source.refusedTrialWork(),
              2 * (bytes.size() + DecodingSource::kTrialWorkAllowance) + DecodingSource::kTrialBytes);
    ASSERT_EQ(source.notes().size(), 1u);
    EXPECT_NE(source.notes()[0].find("would-be compressed data was tried more briefly or passed over"),
              std::string::npos);

    // Inside a stream the level below keeps its own budget.
    MemorySource nested(testing::gzipMember(falseStarts));
    DecodingSource nestedSource(nested);
    rowsOf(nestedSource);
    EXPECT_LE(nestedSource.refusedTrialWork(),
              2 * (falseStarts.size() + DecodingSource::kTrialWorkAllowance) + DecodingSource::kTrialBytes);

    // Ordinary compressed files never come near it.
    for (const FixtureCase& c : fixtureCases()) {
        MemorySource fixture(c.make());
        DecodingSource fixtureSource(fixture);
        rowsOf(fixtureSource);
        EXPECT_LT(fixtureSource.refusedTrialWork(), 1u << 20) << c.name;
    }
}

// A zstd frame by hand with a window of 2^windowLog bytes, no content size,
// and `data` (below 128 KiB) in one raw block.
std::string zstdRawFrame(int windowLog, const std::string& data)
{
    std::string out("\x28\xb5\x2f\xfd", 4);
    out.push_back('\0');
    out.push_back(static_cast<char>((windowLog - 10) << 3));
    const auto block = static_cast<std::uint32_t>(1u | (data.size() << 3));  // last, raw, its length
    for (int shift = 0; shift < 24; shift += 8)
        out.push_back(static_cast<char>((block >> shift) & 0xff));
    return out + data;
}

// One memory limit for the decoders of all levels together: a stream inside
// another gets what the one around it leaves, and one that needs more stays
// as it is, with a note; what lies around it is still read.
TEST(DecodeTest, NestedStreamsShareOneMemoryLimit)
{
    struct NestCase {
        const char* name;
        std::function<std::string(const std::string&)> wrap;
        int refusedInside;  // streams refused after the first
    };
    const std::vector<NestCase> cases = {
        {"zstd frames with 64 MiB windows", [](const std::string& d) { return zstdRawFrame(kZstdWindowLogMax, d); }, 2},
        {"xz -8 streams (32 MiB dictionaries)", [](const std::string& d) { return testing::xzStream(d, 8); }, 0},
    };
    for (const NestCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string outer = "Outer words around it ";
        const std::string bytes = c.wrap(outer + c.wrap(c.wrap(c.wrap(kFirst))) + " " + outer);
        MemorySource raw(bytes);
        DecodingSource source(raw);
        const std::string rows = rowsOf(source);
        EXPECT_NE(rows.find("Outer words around it"), std::string::npos);
        EXPECT_GT(source.mostDecoderMemory(), kDecoderMemoryLimit / 4);
        // A decoder's buffers past its window are small.
        EXPECT_LE(source.mostDecoderMemory(), kDecoderMemoryLimit + (std::uint64_t{1} << 20));
        // The frames inside the one refused lie in its stored block, so are
        // refused too; all are named by the outermost: one note and a count.
        std::vector<std::string> expected = {
            "the compressed data at offset 0 needs more memory to decompress than allowed, and was left as it is"};
        if (c.refusedInside > 0)
            expected.push_back("and " + std::to_string(c.refusedInside) + " more like it");
        EXPECT_EQ(source.notes(), expected);
    }

    // Streams that fit together are all read, however deep.
    MemorySource small(testing::xzStream(testing::xzStream(testing::xzStream(kFirst, 1), 1), 1));
    DecodingSource smallSource(small);
    EXPECT_NE(flat(rowsOf(smallSource)).find(kFirst), std::string::npos);
    EXPECT_TRUE(smallSource.notes().empty());
}

// A regular file in memory: its size is known and it may be read on any
// thread, so it is read ahead and its streams decoded ahead as a file's are.
class FileLikeSource final : public MemorySource {
public:
    explicit FileLikeSource(std::string bytes) : MemorySource(bytes), size_(bytes.size()) {}
    std::optional<std::uint64_t> size() const override { return size_; }
    bool readsOnAnyThread() const override { return true; }

private:
    std::uint64_t size_;
};

// Everything a scan sees of a decoding: the bytes, where each run came
// from, where text may not run on, and the notes.
struct Seen {
    std::string bytes;
    std::string marks;
    std::vector<std::string> notes;
    std::uint64_t takenAhead = 0;
};

Seen seenThrough(const std::string& file, const DecodeSettings& settings)
{
    FileLikeSource raw(file);
    DecodingSource source(raw, settings);
    Seen seen;
    source.setOriginListener([&](const OriginMark& mark) {
        seen.marks += std::to_string(mark.outputPosition) + " " + std::to_string(mark.fileOffset) + " " +
                      (mark.stream ? mark.stream->name : "own") + "\n";
    });
    std::vector<char> buffer(9973);
    for (;;) {
        const std::size_t n = source.read(buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n == ByteSource::kNotReady)
            continue;
        if (source.lastReadBeginsApart())
            seen.marks += "apart " + std::to_string(seen.bytes.size()) + "\n";
        seen.bytes.append(buffer.data(), n);
    }
    seen.notes = source.notes();
    seen.takenAhead = source.streamsTakenAhead();
    return seen;
}

// Text that differs from member to member and packs about four to one.
std::string memberText(int member, std::size_t size)
{
    std::string text;
    for (int line = 0; text.size() < size; ++line)
        text += "Member " + std::to_string(member) + " line " + std::to_string(line * 7919 % 10007) + ": " +
                (line % 2 ? kFirst : kSecond) + "\n";
    return text;
}

// Many members one after another, of many sizes: stored ones, a gzip
// member inside one, and one whose compressed bytes nearly fill what the
// decoding source holds at once, so whether it is whole in view depends on
// where it starts.
std::string manyMemberZip()
{
    std::vector<testing::ZipMember> members;
    for (int i = 0; i < 120; ++i) {
        std::string text = memberText(i, 500 + static_cast<std::size_t>(i) * 7919 % 24000);
        if (i == 40)
            members.push_back({"inner.gz", testing::gzipMember(text)});
        else
            members.push_back({std::string("m.txt").insert(1, std::to_string(i)), std::move(text), i % 10 != 3});
    }
    std::string letters = testing::randomBytes(420 * 1024, 7);
    for (char& c : letters)
        c = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
    members.insert(members.begin() + 60, {"wide.txt", letters});
    return testing::zipArchive(members);
}

// FlateDecode streams one after another, as in a PDF.
std::string manyStreamPdf()
{
    std::string pdf = "%PDF-1.7\n";
    for (int i = 0; i < 150; ++i) {
        const std::string stream = testing::zlibStream(memberText(i, 300 + static_cast<std::size_t>(i) * 4099 % 9000));
        pdf += std::to_string(i + 1) + " 0 obj\n<< /Length " + std::to_string(stream.size()) +
               " /Filter /FlateDecode >>\nstream\n" + stream + "\nendstream\nendobj\n";
    }
    return pdf + "%%EOF\n";
}

// Bytes changed here and there, in headers and in compressed data, and the
// file cut short inside a member.
std::string damaged(std::string bytes)
{
    for (std::size_t k = 1; k < 24; ++k)
        for (std::size_t i = 0; i < 3; ++i)
            bytes[bytes.size() * k / 24 + i] ^= 0x55;
    return bytes.substr(0, bytes.size() * 9 / 10);
}

// Helper threads decode streams ahead; the scan sees exactly what it sees
// without them, whatever their number and the segments they work in, on
// damaged streams and at the decoded-byte limit too.
TEST(DecodeTest, DecodingAheadOnHelperThreadsChangesNothing)
{
    DecodeSettings limited;
    limited.factor = 1;
    limited.floorBytes = 0;
    const std::string zip = manyMemberZip();
    const std::string pdf = manyStreamPdf();
    struct AheadCase {
        const char* name;
        std::string file;
        DecodeSettings limits;
    };
    const AheadCase cases[] = {
        {"zip of many members", zip, {}},
        {"pdf of many streams", pdf, {}},
        {"damaged zip", damaged(zip), {}},
        {"damaged pdf", damaged(pdf), {}},
        {"zip past the limit", zip, limited},
        {"gzip in gzip", nestedGzip(memberText(1, 200000), 2) + nestedGzip(memberText(2, 5000), 1), {}},
    };
    struct Helping {
        unsigned helpers;
        std::size_t segmentBytes;
        bool wait;
    };
    const Helping helpings[] = {{1, std::size_t{1} << 20, false}, {1, std::size_t{1} << 20, true}, {1, 4096, true},
                                {3, 777, true}, {2, 100000, false}};
    for (const AheadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen alone = seenThrough(c.file, c.limits);
        ASSERT_GT(alone.bytes.size(), c.file.size());
        if (c.limits.factor == 1) {
            ASSERT_EQ(alone.notes.size(), 1u);
            EXPECT_NE(alone.notes[0].find("the limit for this file"), std::string::npos);
        }
        for (const Helping& h : helpings) {
            SCOPED_TRACE(std::to_string(h.helpers) + " helpers, segments of " + std::to_string(h.segmentBytes) +
                         (h.wait ? ", waited for" : ""));
            DecodeSettings settings = c.limits;
            settings.helperThreads = h.helpers;
            settings.aheadSegmentBytes = h.segmentBytes;
            settings.waitForHelpers = h.wait;
            const Seen helped = seenThrough(c.file, settings);
            EXPECT_TRUE(helped.bytes == alone.bytes);
            EXPECT_EQ(helped.marks, alone.marks);
            EXPECT_EQ(helped.notes, alone.notes);
            // Waited for, the helpers' decodings are the ones the scan used.
            if (h.wait) {
                EXPECT_GT(helped.takenAhead, 0u);
            }
        }
    }
}

// quarrow-scan -z end to end.
class LookInsideCliTest : public ::testing::Test {
protected:
    testing::TempDir dir;

    using Ran = testing::ProgramRun;

    // The bomb decodes a whole GiB, slow on a busy machine.
    static Ran run(const std::vector<std::string>& args)
    {
        return testing::runQuarrowScan(args, {.hangGuard = std::chrono::seconds(180)});
    }
};

TEST_F(LookInsideCliTest, LookingInsideFindsTheTextAndWithoutItNothingChanges)
{
    const std::string path = dir.write("doc.docx", testing::docxLike({kFirst, kSecond}));
    const Ran on = run({"-z", "-s", " ", "-w", "200", path});
    EXPECT_EQ(on.end.exitCode, 0);
    EXPECT_EQ(on.err, "");
    EXPECT_NE(on.out.find(kFirst), std::string::npos);
    EXPECT_NE(on.out.find(kSecond), std::string::npos);
    EXPECT_EQ(run({"--inflate-limit=1000", "-s", " ", "-w", "200", path}).out, on.out);

    const Ran off = run({"-s", " ", "-w", "200", path});
    EXPECT_EQ(off.out.find(kFirst), std::string::npos);
    // The engine's rows without the option, as quarrow-scan printed them before.
    testing::RecordingSink sink;
    SymbolSet space;
    space.set(0);
    scanFile(path, readScanLimits("30000", "200"), space, sink);
    std::string expected;
    for (const std::string& row : sink.rows)
        expected += row + "\n";
    EXPECT_EQ(off.out, expected);
}

// One thread or two, rows or strings: the same output and notes.
TEST_F(LookInsideCliTest, StreamsDecodedAheadGiveTheSameOutputAtEveryThreadCount)
{
    const std::string zip = dir.write("many.zip", manyMemberZip());
    const std::string pdf = dir.write("many.pdf", damaged(manyStreamPdf()));
    for (const std::string& path : {zip, pdf}) {
        for (const std::vector<std::string>& mode : std::vector<std::vector<std::string>>{
                 {"--strings", "-t", "d", "--inflate-limit=1"}, {"-t", "d", "-s", " ", "-w", "200"}}) {
            std::vector<std::string> args = mode;
            args.insert(args.begin(), "-z");
            args.push_back(path);
            args.insert(args.begin(), {"-j", "1"});
            const Ran one = run(args);
            args[1] = "2";
            const Ran two = run(args);
            EXPECT_EQ(one.end.exitCode, 0);
            EXPECT_GT(one.out.size(), 100000u);
            EXPECT_TRUE(two.out == one.out) << path << " " << mode[0];
            EXPECT_EQ(two.err, one.err);
            EXPECT_EQ(two.end.exitCode, one.end.exitCode);
        }
    }
}

TEST_F(LookInsideCliTest, OffsetsWhenLookingInsideAreOffsetsInTheFile)
{
    const std::string gzip = testing::gzipMember("Inside the stream");
    const std::string path = dir.write("mixed.bin", "Plain words\x01" + gzip + "\x01Tail words");
    const std::size_t gzipAt = 12;
    const std::size_t tailAt = gzipAt + gzip.size() + 1;
    const Ran ran = run({"-z", "-t", "d", "-s", " ", "-w", "0", path});
    EXPECT_EQ(ran.end.exitCode, 0);
    const auto line = [](std::size_t offset, const std::string& row) {
        std::string out = std::to_string(offset);
        out.insert(0, 7 - out.size(), ' ');
        out += ' ';
        out += row;
        out += '\n';
        return out;
    };
    EXPECT_EQ(ran.out, line(0, "Plain ") + line(6, "wordsInside ") + line(gzipAt, "the ") +
                           line(gzipAt, "streamTail ") + line(tailAt + 5, "words"));
}

// A string or a find never runs from the file's own bytes into a stream's
// decoded bytes, nor from one stream into the next: each side is its own,
// with its own container and offsets, on every strings path.
TEST_F(LookInsideCliTest, StringsNeverRunAcrossTheSeamOfAStream)
{
    struct Record {
        std::string text;
        std::size_t offset;
        std::string inflated;  // as the JSON writes it
        std::string container;
    };
    struct SeamCase {
        const char* name;
        std::string bytes;
        std::vector<Record> records;
    };
    const std::string name = "content.xml";
    const std::string zip = testing::zipArchive({{name, "Inflated words here"}});
    const std::string first = testing::gzipMember("First stream text");
    const std::string after = testing::gzipMember("Inside the gzip stream");
    const std::vector<SeamCase> cases = {
        {"zip member name into its data", zip,
         {{name, 30, "null", "file"}, {"Inflated words here", 30 + name.size(), "0", "zip"}}},
        {"gzip after text", "Plain text before" + after + "after text",
         {{"Plain text before", 0, "null", "file"},
          {"Inside the gzip stream", 17, "0", "gzip"},
          {"after text", 17 + after.size(), "null", "file"}}},
        {"two adjacent streams", first + testing::gzipMember("Second stream text"),
         {{"First stream text", 0, "0", "gzip"}, {"Second stream text", first.size(), "0", "gzip"}}},
        {"zip member name into its data, in gzip", testing::gzipMember(zip),
         {{name, 0, "30", "gzip"}, {"Inflated words here", 0, std::to_string(30 + name.size()), "gzip"}}},
    };
    const std::vector<std::vector<std::string>> modes = {
        {"--printable"},
        {"--printable", "-e", "all"},
        {"--charset=utf-8"},
        {"--printable", "-U", "escape"},
    };
    for (const SeamCase& c : cases) {
        const std::string path = dir.write("seam.bin", c.bytes);
        const std::string other = dir.write("other.bin", "nothing");
        for (const auto& mode : modes) {
            // One file, and the many-files run.
            for (const bool many : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", " + mode.front() + (mode.size() > 1 ? " " + mode[1] : "") +
                             (many ? ", many files" : ""));
                std::vector<std::string> args = {"--strings", "-z", "-n", "5", "--format=json"};
                args.insert(args.end(), mode.begin(), mode.end());
                args.push_back(path);
                if (many)
                    args.push_back(other);
                const Ran ran = run(args);
                EXPECT_EQ(ran.end.exitCode, 0);
                for (const Record& r : c.records) {
                    const std::size_t at = ran.out.find("\"text\":\"" + r.text + "\"");
                    ASSERT_NE(at, std::string::npos) << r.text << "\n" << ran.out;
                    const std::size_t begin = ran.out.rfind('\n', at) + 1;
                    const std::string line = ran.out.substr(begin, ran.out.find('\n', at) - begin);
                    EXPECT_NE(line.find("\"offset\":" + std::to_string(r.offset) + ","), std::string::npos) << line;
                    EXPECT_NE(line.find("\"inflated_offset\":" + r.inflated + ",\"container\":\"" + r.container +
                                        "\""),
                              std::string::npos)
                        << line;
                }
            }
        }
    }

    // A find is made of one string's text, so it cannot span the seam either.
    const std::string gzip = testing::gzipMember("example.com today");
    const std::string path = dir.write("mail.bin", "write to someone@" + gzip + "\x01");
    const Ran found = run({"--find=email,domain", "-z", "--format=json", path});
    EXPECT_EQ(found.end.exitCode, 0);
    EXPECT_EQ(found.out, "{\"offset\":17,\"kind\":\"domain\",\"value\":\"example.com\",\"encoding\":\"s\","
                         "\"inflated_offset\":0,\"container\":\"gzip\",\"detail\":\"\"}\n");
}

TEST_F(LookInsideCliTest, BadLimitFactorIsAUsageError)
{
    for (const char* value : {"0", "-3", "ten", "", "5x"}) {
        const Ran ran = run({std::string("--inflate-limit=") + value, "nofile"});
        EXPECT_EQ(ran.end.exitCode, 2) << value;
        EXPECT_EQ(ran.err, std::string("quarrow-scan: '") + value +
                               "' is not a valid inflate limit factor\nTry 'quarrow-scan --help'.\n");
    }
}

TEST_F(LookInsideCliTest, ABombPastTheDefaultLimitEndsWithANoteAndSuccess)
{
    // Just over 1 GiB of zeros from about a megabyte: the default limit.
    testing::ZeroBombSource bomb((std::uint64_t{1} << 30) + (16 << 20));
    std::string bytes;
    std::vector<char> buffer(1 << 16);
    while (const std::size_t got = bomb.read(buffer.data(), buffer.size()))
        bytes.append(buffer.data(), got);
    const std::string path = dir.write("bomb.gz", bytes + kPlain);
    const Ran ran = run({"-z", "-s", " ", path});
    EXPECT_EQ(ran.end.exitCode, 0);
    EXPECT_EQ(ran.err, "quarrow-scan: note: the compressed data at offset 0 was cut off at 1073741824 "
                       "inflated bytes, the limit for this file\n");
    EXPECT_NE(ran.out.find(kPlain), std::string::npos);
}

// Refused zstd frame headers in the file's own bytes and inside a gzip, as
// quarrow-scan says them, by path, and where the gzip starts.
struct RefusedInTwoPlaces {
    std::string bytes;
    std::vector<std::string> said;    // the notes said as they come
    std::vector<std::string> counts;  // at the end
};

RefusedInTwoPlaces refusedInTwoPlaces(const std::string& tail)
{
    const std::string header("\x28\xb5\x2f\xfd\x00\xa8", 6);
    const auto memoryNote = [](std::size_t offset) {
        return "the compressed data at offset " + std::to_string(offset) +
               " needs more memory to decompress than allowed, and was left as it is";
    };
    RefusedInTwoPlaces refused;
    std::string inside;
    for (int i = 0; i < 7; ++i)
        refused.bytes += header;
    for (int i = 0; i < 12; ++i)
        inside += header;
    const std::size_t gzipAt = refused.bytes.size() + 1;
    refused.bytes += " " + testing::gzipMember(inside) + tail;
    for (std::size_t i = 0; i < 5; ++i)
        refused.said.push_back(memoryNote(i * header.size()));
    refused.said.push_back(memoryNote(gzipAt));
    refused.counts = {"and 2 more like it: " + refused.said[0], "and 11 more like it: " + refused.said[5]};
    return refused;
}

TEST_F(LookInsideCliTest, NotesAreCountedPerKindAndPlaceOnEveryPath)
{
    const RefusedInTwoPlaces refused = refusedInTwoPlaces(" words after it\n");
    const std::string path = dir.write("refused.bin", refused.bytes);
    const std::string plain = dir.write("plain.bin", "nothing to note\n");
    const auto lines = [](const std::string& prefix, const RefusedInTwoPlaces& r) {
        std::string out;
        for (const auto* list : {&r.said, &r.counts}) {
            for (const std::string& note : *list)
                out += prefix + "note: " + note + "\n";
        }
        return out;
    };
    const std::vector<std::vector<std::string>> paths = {
        {"-z", path}, {"-z", "--strings", path}, {"-z", "--find=email", path}, {"-z", path, plain}};
    for (const std::vector<std::string>& args : paths) {
        SCOPED_TRACE(args[1]);
        const Ran ran = run(args);
        EXPECT_EQ(ran.end.exitCode, 0);
        EXPECT_EQ(ran.err, lines(args.size() > 2 && args[2] == plain ? "quarrow-scan: " + path + ": " : "quarrow-scan: ",
                                 refused));
    }
}

// A note is said when the decoding meets it: here while the input, a FIFO
// whose writer stays, has not ended; the counts come at the end.
TEST_F(LookInsideCliTest, NotesReachStandardErrorWhileTheScanRuns)
{
    // Past the lookahead a stream start waits for.
    std::string after;
    while (after.size() < (512 << 10))
        after += " words after the refused streams\n";
    const RefusedInTwoPlaces refused = refusedInTwoPlaces(after);
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // the child must not hold it too
    ASSERT_GE(writer, 0);
    int errPipe[2];
    ASSERT_EQ(::pipe2(errPipe, O_CLOEXEC), 0);
    testing::ChildProcess child(testing::kQuarrowScan, {"-z", fifo}, {-1, -1, errPipe[1]});
    ::close(errPipe[1]);
    for (std::size_t done = 0; done < refused.bytes.size();) {
        const ssize_t put = ::write(writer, refused.bytes.data() + done, refused.bytes.size() - done);
        ASSERT_GT(put, 0);
        done += static_cast<std::size_t>(put);
    }

    std::string err;
    const auto readErr = [&](int timeoutMs) {
        pollfd ready{errPipe[0], POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = ::read(errPipe[0], buffer, sizeof buffer);
        if (got <= 0)
            return false;
        err.append(buffer, static_cast<std::size_t>(got));
        return true;
    };
    std::string said;
    for (const std::string& note : refused.said)
        said += "quarrow-scan: note: " + note + "\n";
    // Bounded only in case the notes never come.
    while (err.size() < said.size() && readErr(60000)) {
    }
    EXPECT_EQ(err, said);
    EXPECT_EQ(::waitpid(child.pid(), nullptr, WNOHANG), 0) << "the scan ended with its input open";

    ::close(writer);
    const testing::ChildEnd end = child.wait();
    while (readErr(0)) {
    }
    ::close(errPipe[0]);
    EXPECT_EQ(end.exitCode, 0);
    std::string counts;
    for (const std::string& line : refused.counts)
        counts += "quarrow-scan: note: " + line + "\n";
    EXPECT_EQ(err, said + counts);
}

}  // namespace
}  // namespace quarrow

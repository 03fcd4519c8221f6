// Deflate streams inflated by the fast decoder (ISA-L for whole streams
// that check out) and by zlib alone, the reference: the same bytes, the same
// end, the same place a broken stream is taken up again, on valid, cut,
// bit-flipped and odd streams; and the whole decoding source, both ways,
// over files holding such streams.
#include "decode/decoding_source.h"
#include "decode/deflate_decoder.h"
#include "decode/stream_decoder.h"
#include "decode/stream_format.h"
#include "support/compressed_fixtures.h"
#include "support/memory_source.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quarrow {
namespace {

using testing::deflateBytes;
using testing::putLe16;
using testing::putLe32;

// Words drawn at random: text that compresses into several dynamic blocks.
std::string prose(std::size_t size, std::uint64_t seed)
{
    // With a fixed seed, the same size and seed always give the same text, so a failing stream can
    // be built again exactly.
    static const char* const words[] = {"stream", "block",  "inflate", "window", "member", "archive", "the",
                                        "of",     "damaged", "offset", "quarrow", "check",  "zip",     "data"};
    std::mt19937_64 rng(seed);
    std::string out;
    while (out.size() < size) {
        out += words[rng() % std::size(words)];
        out += (rng() % 11 == 0) ? ".\n" : " ";
        if (rng() % 97 == 0)
            out += std::to_string(rng());
    }
    // The last word or number can run past size, so the string is cut back to exactly size bytes.
    out.resize(size);
    return out;
}

// A deflate stream as the decoding source sees it: the bytes before its data
// (a zip member's local header, else nothing) and the data.
struct Stream {
    std::string name;
    DeflateWrapping wrapping;
    std::string header;
    std::string data;
};

// Writes a zip local file header in the standard field order: signature, version needed, flags,
// method 8 (deflate), time, date, CRC-32, compressed size, uncompressed size, name length, extra
// length, then the one-byte name "m".
std::string zipLocalHeader(const std::string& plain, std::size_t storedSize, bool descriptor)
{
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uInt>(plain.size())));
    std::string h("PK\3\4", 4);
    putLe16(h, 20);
    // Flag bit 3 says the CRC and sizes follow the data in a descriptor, which is why the three
    // fields below are written as zeros in that case.
    putLe16(h, descriptor ? 8 : 0);
    putLe16(h, 8);
    putLe16(h, 0);
    putLe16(h, 0x21);
    putLe32(h, descriptor ? 0 : crc);
    putLe32(h, descriptor ? 0 : static_cast<std::uint32_t>(storedSize));
    putLe32(h, descriptor ? 0 : static_cast<std::uint32_t>(plain.size()));
    putLe16(h, 1);
    putLe16(h, 0);
    return h + "m";
}

Stream zipMember(const std::string& name, const std::string& plain, int level = Z_DEFAULT_COMPRESSION,
                 int descriptor = 0)
{
    // A window-bits value of -15, as zlib reads it, gives raw deflate with no wrapper, which is
    // what a zip member holds.
    std::string data = deflateBytes(plain, -15, level);
    const std::string header = zipLocalHeader(plain, data.size(), descriptor != 0);
    if (descriptor != 0) {
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uInt>(plain.size())));
        const std::size_t stored = data.size();
        // Kind 2 writes the optional descriptor signature before the CRC and sizes, and kind 1
        // leaves it out, so both forms are covered.
        if (descriptor == 2)
            putLe32(data, 0x08074b50);
        putLe32(data, crc);
        putLe32(data, static_cast<std::uint32_t>(stored));
        putLe32(data, static_cast<std::uint32_t>(plain.size()));
    }
    return {name, DeflateWrapping::Raw, header, data};
}

// Deflates all of `plain` with a stream already set up, and ends it.
std::string finishDeflate(z_stream& z, const std::string& plain)
{
    // deflateBound plus a margin leaves room for all of the output, so the single Z_FINISH call
    // can end the stream; total_out then trims the string to what was written.
    std::string out(deflateBound(&z, static_cast<uLong>(plain.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A gzip member whose header carries a name and its own CRC-16.
std::string gzipWithHeaderCrc(const std::string& plain)
{
    z_stream z{};
    // Window bits 31 is 15 plus 16, which asks zlib for a gzip wrapper; setting hcrc makes it
    // write the header's CRC-16 after the name.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    gz_header header{};
    header.name = reinterpret_cast<Bytef*>(const_cast<char*>("name.txt"));
    header.hcrc = 1;
    deflateSetHeader(&z, &header);
    return finishDeflate(z, plain);
}

std::string zlibWithDictionary(const std::string& plain)
{
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    const std::string dictionary = "stream block inflate window";
    // A preset dictionary sets FDICT in the zlib header, so the stream cannot be inflated without
    // that same dictionary.
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
    return finishDeflate(z, plain);
}

std::string flipped(std::string bytes, std::size_t at, int bit)
{
    // The string is taken by value and the changed copy returned, so the caller's stream is left
    // as it was.
    bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
    return bytes;
}

std::vector<Stream> validStreams()
{
    const std::string text = prose(150000, 1);
    const std::string noise = testing::randomBytes(20000, 2);
    // gz is kept so the two-member stream can reuse it as its first member.
    const std::string gz = deflateBytes(text, 31);
    std::vector<Stream> streams = {
        {"gzip text", DeflateWrapping::Gzip, "", gz},
        {"gzip noise", DeflateWrapping::Gzip, "", deflateBytes(noise, 31)},
        {"gzip stored blocks", DeflateWrapping::Gzip, "", deflateBytes(text.substr(0, 70000), 31, 0)},
        {"gzip empty", DeflateWrapping::Gzip, "", deflateBytes("", 31)},
        {"gzip two members", DeflateWrapping::Gzip, "", gz + deflateBytes("second member", 31)},
        {"gzip header crc", DeflateWrapping::Gzip, "", gzipWithHeaderCrc(text)},
        {"zlib text", DeflateWrapping::Zlib, "", deflateBytes(text, 15)},
        {"zlib best", DeflateWrapping::Zlib, "", deflateBytes(text, 15, 9)},
        {"zlib empty", DeflateWrapping::Zlib, "", deflateBytes("", 15)},
        {"zlib preset dictionary", DeflateWrapping::Zlib, "", zlibWithDictionary(text)},
        zipMember("zip text", text),
        zipMember("zip stored blocks", text.substr(0, 70000), 0),
        zipMember("zip empty", ""),
        zipMember("zip descriptor", text, Z_DEFAULT_COMPRESSION, 1),
        zipMember("zip signed descriptor", text, Z_DEFAULT_COMPRESSION, 2),
        zipMember("zip noise then text", noise + text.substr(0, 30000)),
    };
    return streams;
}

// Wrong check values, which only the end of the stream shows.
std::vector<Stream> badCheckStreams()
{
    const std::string text = prose(60000, 3);
    const std::string gz = deflateBytes(text, 31);
    const std::string zl = deflateBytes(text, 15);
    const std::string gzh = gzipWithHeaderCrc(text);
    Stream zipBadCrc = zipMember("zip wrong crc", text);
    // Offset 14 is the first byte of the header's CRC-32: 4 signature bytes plus five 2-byte
    // fields.
    zipBadCrc.header[14] = static_cast<char>(zipBadCrc.header[14] ^ 1);
    Stream zipBadSize = zipMember("zip wrong size", text);
    // Offset 22 is the first byte of the uncompressed size, after the CRC at 14 and the compressed
    // size at 18.
    zipBadSize.header[22] = static_cast<char>(zipBadSize.header[22] ^ 1);
    Stream zipBadDescriptor = zipMember("zip wrong descriptor", text, Z_DEFAULT_COMPRESSION, 2);
    // The signed descriptor is the last 16 bytes (signature, CRC, compressed size, uncompressed
    // size), so 11 from the end is the CRC's second byte.
    zipBadDescriptor.data = flipped(zipBadDescriptor.data, zipBadDescriptor.data.size() - 11, 0);
    // A gzip trailer is the CRC-32 then the size, so size - 8 hits the CRC and size - 3 the size;
    // offset 19 follows the 10-byte fixed header and the 9 bytes of "name.txt" with its
    // terminator, so it is the header CRC-16; a zlib stream ends with its Adler-32.
    return {
        {"gzip wrong crc", DeflateWrapping::Gzip, "", flipped(gz, gz.size() - 8, 3)},
        {"gzip wrong size", DeflateWrapping::Gzip, "", flipped(gz, gz.size() - 3, 0)},
        {"gzip wrong header crc", DeflateWrapping::Gzip, "", flipped(gzh, 19, 2)},
        {"zlib wrong adler", DeflateWrapping::Zlib, "", flipped(zl, zl.size() - 1, 5)},
        zipBadCrc,
        zipBadSize,
        zipBadDescriptor,
    };
}

// What one decoder made of a stream, driven as the decoding source drives
// it: a short trial, then the rest in calls that stop at blocks.
struct Outcome {
    std::string output;
    StreamDecoder::Status status = StreamDecoder::Status::Ok;
    std::size_t consumed = 0;
    std::optional<std::int64_t> lastBlockStart;
    bool wholeAtOnce = false;  // some call gave bytes without taking any: the fast path

    // Set by run when a call made no progress although all input had been given, that is, when the
    // data stopped before the stream ended.
    bool cutShort = false;

    // Where the damaged block starts counts only where the stream broke:
    // elsewhere the source never goes back to it.
    bool operator==(const Outcome& o) const
    {
        const bool broke = status == StreamDecoder::Status::Broken || cutShort;
        return output == o.output && status == o.status && consumed == o.consumed && cutShort == o.cutShort &&
               (!broke || lastBlockStart == o.lastBlockStart);
    }
};

Outcome run(StreamDecoder& decoder, const Stream& stream, std::size_t window, std::size_t room, std::uint64_t limit)
{
    Outcome outcome;
    EXPECT_TRUE(decoder.begin());
    decoder.takeHeader(reinterpret_cast<const std::uint8_t*>(stream.header.data()), stream.header.size());
    const auto* in = reinterpret_cast<const std::uint8_t*>(stream.data.data());
    const std::size_t size = stream.data.size();
    std::vector<std::uint8_t> out(std::max<std::size_t>(room, 65536));
    // The trial offers at most 256 input bytes into a 65536-byte output, passing false as its last
    // argument where later calls pass true.
    StreamDecoder::Step step = decoder.decode(in, std::min<std::size_t>(size, 256), out.data(), 65536, false);
    outcome.output.append(reinterpret_cast<const char*>(out.data()), step.produced);
    std::size_t at = step.consumed;
    // The cap of 100000 calls stops a decoder that keeps returning Ok without getting anywhere
    // from hanging the test.
    for (int calls = 0; step.status == StreamDecoder::Status::Ok && calls < 100000; ++calls) {
        // left is what the limit still allows; the min keeps the subtraction from wrapping once
        // the output has reached the limit, and at zero the run stops.
        const std::uint64_t left = limit - std::min<std::uint64_t>(limit, outcome.output.size());
        if (left == 0)
            break;
        // window splits the input into pieces, and SIZE_MAX hands over everything that is left.
        const std::size_t available = std::min(size - at, window);
        decoder.limitOutput(left);
        // Output per call is capped by both room and left, so a small room forces many calls for
        // one stream.
        step = decoder.decode(in + at, available, out.data(), static_cast<std::size_t>(std::min<std::uint64_t>(room, left)),
                              true);
        if (step.produced > 0 && step.consumed == 0)
            outcome.wholeAtOnce = true;
        outcome.output.append(reinterpret_cast<const char*>(out.data()), step.produced);
        // blockStart is counted from this call's input, so adding at makes it an offset into the
        // stream data: with at 4000 and blockStart 12, 4012 is recorded.
        if (step.blockStart)
            outcome.lastBlockStart = static_cast<std::int64_t>(at) + *step.blockStart;
        at += step.consumed;
        // Ok with nothing produced or consumed while every byte has been offered means the decoder
        // is waiting for input that will never come.
        if (step.status == StreamDecoder::Status::Ok && step.produced == 0 && step.consumed == 0 && at == size) {
            outcome.cutShort = true;
            break;
        }
    }
    outcome.status = step.status;
    outcome.consumed = at;
    return outcome;
}

const StreamFormat& formatFor(DeflateWrapping wrapping)
{
    // Raw deflate in these tests comes only from zip members, so Raw is looked up as the zip
    // format.
    const char* name = wrapping == DeflateWrapping::Raw ? "zip" : wrapping == DeflateWrapping::Zlib ? "zlib" : "gzip";
    for (const StreamFormat* format : streamFormats()) {
        if (std::string(format->name) == name)
            return *format;
    }
    throw std::logic_error("no such format");
}

void expectSameAsReference(const Stream& stream, std::size_t window = SIZE_MAX, std::size_t room = 65536,
                           std::uint64_t limit = std::numeric_limits<std::uint64_t>::max(),
                           bool* fastPathTaken = nullptr)
{
    // The fast decoder comes from the registered format and the reference from zlib alone; both
    // are given the same window, room and limit, so only the decoder differs.
    std::unique_ptr<StreamDecoder> fast = formatFor(stream.wrapping).makeDecoder();
    std::unique_ptr<StreamDecoder> reference = makeReferenceDeflateDecoder(stream.wrapping);
    const Outcome expected = run(*reference, stream, window, room, limit);
    const Outcome got = run(*fast, stream, window, room, limit);
    if (got.output != expected.output) {
        // Finds the first byte that differs, so the failure names a position instead of printing
        // both outputs.
        std::size_t i = 0;
        while (i < got.output.size() && i < expected.output.size() && got.output[i] == expected.output[i])
            ++i;
        ADD_FAILURE() << "output differs from byte " << i;
    }
    EXPECT_TRUE(got == expected) << "status " << static_cast<int>(got.status) << " vs "
                                 << static_cast<int>(expected.status) << ", consumed " << got.consumed << " vs "
                                 << expected.consumed << ", cut short " << got.cutShort << " vs " << expected.cutShort
                                 << ", block " << got.lastBlockStart.value_or(-2) << " vs "
                                 << expected.lastBlockStart.value_or(-2);
    if (fastPathTaken)
        *fastPathTaken = got.wholeAtOnce;
}

TEST(InflateReferenceTest, ValidStreamsGiveTheSameBytesAndEndWhereZlibEnds)
{
    for (const Stream& stream : validStreams()) {
        SCOPED_TRACE(stream.name);
        bool fastPathTaken = false;
        expectSameAsReference(stream);
        // A 1000-byte room makes the fast decoder hand out a whole stream over many calls, and
        // wholeAtOnce then shows whether the fast path ran.
        expectSameAsReference(stream, SIZE_MAX, 1000, std::numeric_limits<std::uint64_t>::max(), &fastPathTaken);
        // Every stream that is more than its trial and checks out goes
        // the fast way; a preset dictionary is left to zlib, which refuses it.
        if (stream.data.size() > 256 && stream.name != "zlib preset dictionary") {
            EXPECT_TRUE(fastPathTaken);
        }
        // Input in pieces, as from a stream longer than the source's buffer.
        expectSameAsReference(stream, 4000);
    }
}

TEST(InflateReferenceTest, WrongCheckValuesAreLeftToTheReference)
{
    for (const Stream& stream : badCheckStreams()) {
        SCOPED_TRACE(stream.name);
        bool fastPathTaken = true;
        expectSameAsReference(stream, SIZE_MAX, 1000, std::numeric_limits<std::uint64_t>::max(), &fastPathTaken);
        // Streams whose check values fail must not go the fast way, and their outcome must still
        // match zlib's.
        EXPECT_FALSE(fastPathTaken);
    }
}

TEST(InflateReferenceTest, CutAndFlippedStreamsBreakWhereZlibBreaks)
{
    // A fixed seed makes the flipped bytes, and so any failure, repeat from run to run.
    std::mt19937_64 rng(21);
    for (const Stream& valid : validStreams()) {
        SCOPED_TRACE(valid.name);
        // For a tiny stream, size - 5 wraps around to a huge size_t and is skipped; a 2-byte
        // stream is tried only with cuts of 0 and 1 bytes.
        for (const std::size_t cut : {valid.data.size() / 3, valid.data.size() - 5, valid.data.size() - 1}) {
            if (cut >= valid.data.size())
                continue;
            Stream stream = valid;
            stream.data.resize(cut);
            expectSameAsReference(stream);
        }
        // Streams shorter than 8 bytes get no random flips.
        if (valid.data.size() < 8)
            continue;
        for (int round = 0; round < 40; ++round) {
            Stream stream = valid;
            // Each round flips one to three bits, each at a random byte and bit; two flips may
            // land on the same bit and cancel out.
            const int flips = 1 + static_cast<int>(rng() % 3);
            for (int i = 0; i < flips; ++i)
                stream.data = flipped(stream.data, rng() % stream.data.size(), static_cast<int>(rng() % 8));
            SCOPED_TRACE(round);
            expectSameAsReference(stream);
            // An output room of 777 bytes ends calls at places that line up with nothing in the
            // stream.
            expectSameAsReference(stream, SIZE_MAX, 777);
        }
    }
}

TEST(InflateReferenceTest, TheOutputLimitStopsBothAtTheSameByte)
{
    const std::vector<Stream> streams = validStreams();
    for (const Stream& stream : streams) {
        SCOPED_TRACE(stream.name);
        // 1000 and 70000 stop partway through the text streams, and 150000 equals the length of
        // the prose text.
        for (const std::uint64_t limit : {std::uint64_t{1000}, std::uint64_t{70000}, std::uint64_t{150000}})
            expectSameAsReference(stream, SIZE_MAX, 65536, limit);
    }
}

// The decoding source over files that hold streams among other bytes, whole
// and damaged, with the fast decoder and with the reference.
std::string decodedBytes(const std::string& file, bool reference, std::vector<std::string>& notes)
{
    // The switch is set back to false before returning, so whatever runs next uses the fast
    // decoder.
    useReferenceInflate(reference);
    testing::MemorySource raw(file, 5000);
    DecodingSource source(raw);
    std::string out;
    std::vector<char> buffer(7777);
    for (;;) {
        const std::size_t n = source.read(buffer.data(), buffer.size());
        // 0 ends the read; kNotReady means nothing is ready yet, so the loop reads again without
        // appending.
        if (n == 0)
            break;
        if (n != ByteSource::kNotReady)
            out.append(buffer.data(), n);
    }
    notes = source.notes();
    useReferenceInflate(false);
    return out;
}

TEST(InflateReferenceTest, TheDecodingSourceGivesTheSameBytesAndNotesBothWays)
{
    const std::string text = prose(120000, 4);
    // The file mixes document-like containers, bare gzip members separated by random bytes and a
    // zip archive, so the source meets streams of every wrapping among other bytes.
    const std::string file = testing::docxLike({prose(40000, 5), "a sentence to find"}) +
                             testing::pdfLike(prose(3000, 6), "between", prose(9000, 7)) + deflateBytes(text, 31) +
                             testing::randomBytes(3000, 8) + deflateBytes(text.substr(0, 50000), 31) +
                             testing::zipArchive({{"a.txt", prose(300000, 9)}, {"b.bin", testing::randomBytes(2000, 10)}});
    std::mt19937_64 rng(7);
    for (int round = 0; round < 24; ++round) {
        std::string damaged = file;
        // Round 0 is the undamaged file; each later round flips 1 + round % 4 bits, that is, one
        // to four.
        if (round > 0) {
            for (int i = 0; i < 1 + round % 4; ++i)
                damaged = flipped(damaged, rng() % damaged.size(), static_cast<int>(rng() % 8));
        }
        // Rounds 5, 11, 17 and 23 also cut the file at a random length.
        if (round % 6 == 5)
            damaged.resize(rng() % damaged.size());
        SCOPED_TRACE(round);
        std::vector<std::string> referenceNotes;
        std::vector<std::string> fastNotes;
        const std::string expected = decodedBytes(damaged, true, referenceNotes);
        const std::string got = decodedBytes(damaged, false, fastNotes);
        EXPECT_EQ(got.size(), expected.size());
        // EXPECT_TRUE rather than EXPECT_EQ keeps a mismatch from printing both decoded outputs.
        EXPECT_TRUE(got == expected);
        EXPECT_EQ(fastNotes, referenceNotes);
    }
}

}  // namespace
}  // namespace quarrow

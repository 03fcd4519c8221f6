// The finders fed by the strings mode: every valid case of the table placed
// in a file among other bytes, in UTF-16 of both byte orders (and never
// twice for the two readings of one UTF-16 text), inside a gzip stream with
// -z's offsets, at the file's edges, across tiny reads and batches; PEM
// blocks over lines; what base64 blobs decode to; both paths agreeing on
// real and random bytes; and pathological texts in work linear in their size.
#include "find_cases.h"

#include "find/charset_positions.h"
#include "find/find_scan.h"
#include "find/find_kinds.h"
#include "find/finder.h"
#include "session/scan_session.h"
#include "support/compressed_fixtures.h"
#include "support/memory_source.h"
#include "support/temp_file.h"
#include "text/charsets.h"
#include "text/decoders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <tuple>

namespace quarrow {
namespace {

using testing::FindCase;
using testing::kFindCases;
using testing::unmark;

struct Recorded {
    FindKind kind;
    std::string value, detail;
    std::uint64_t offset;
    std::string encoding;
    std::optional<Origin> origin;

    auto key() const
    {
        return std::make_tuple(kind, value, detail, offset, encoding, origin ? origin->decodedOffset : ~0ull,
                               origin ? std::string(origin->containerName()) : std::string());
    }
    bool operator==(const Recorded& other) const { return key() == other.key(); }
};

std::ostream& operator<<(std::ostream& out, const Recorded& r)
{
    out << r.offset << ' ' << kindName(r.kind) << ' ' << r.value << " [" << r.encoding << "]";
    if (!r.detail.empty())
        out << " (" << r.detail << ")";
    if (r.origin)
        out << " in " << r.origin->containerName() << " at " << r.origin->decodedOffset;
    return out;
}

class Recorder final : public FindSink {
public:
    void found(const PlacedFind& f) override
    {
        finds.push_back({f.kind, std::string(f.value), std::string(f.detail), f.offset, std::string(f.encoding),
                         f.origin});
    }
    std::vector<Recorded> finds;
};

struct ScanSettings {
    // Three characters, for "::1".
    StringsOptions strings{.minLength = 3, .single = true, .utf16le = true, .utf16be = true, .printable = true};
    bool inflate = false;
    std::size_t readSize = 256 * 1024;
};

std::vector<Recorded> findIn(const std::string& bytes, KindSet kinds, FindPath path, const ScanSettings& settings = {})
{
    testing::MemorySource source(bytes);
    SessionSettings session;
    if (settings.inflate)
        session.lookInside.emplace();
    session.tuning.readSize = settings.readSize;
    session.tuning.readAhead = false;
    ScanSession input(source, session);
    Finder& finder = testing::sharedFinder(kinds, path);
    Recorder recorder;
    FindScan scan(finder, recorder, settings.strings);
    input.scanStrings(settings.strings, scan);
    scan.finish();
    return recorder.finds;
}

std::vector<FindPath> supportedPaths()
{
    std::vector<FindPath> paths{FindPath::Reference};
    if (findPathSupported(FindPath::Hyperscan))
        paths.push_back(FindPath::Hyperscan);
    return paths;
}

KindSet only(FindKind kind)
{
    KindSet set;
    set.add(kind);
    return set;
}

std::string utf16(std::string_view text, bool littleEndian)
{
    std::string out;
    for (char c : text) {
        out += littleEndian ? c : '\0';
        out += littleEndian ? '\0' : c;
    }
    return out;
}

// The finds a valid case expects when its text starts at `base` in the
// scanned bytes, `width` bytes a character.
std::vector<Recorded> expected(const FindCase& c, std::uint64_t base, unsigned width, std::string encoding)
{
    const auto m = unmark(c.marked);
    std::vector<Recorded> want;
    for (std::size_t k = 0; k < m.finds.size(); ++k) {
        const auto& span = m.finds[k];
        want.push_back({c.kind, m.text.substr(span.begin, span.end - span.begin),
                        k == 0 ? std::string(c.detail) : std::string(), base + span.begin * width, encoding,
                        std::nullopt});
    }
    return want;
}

// Details past the first find are not in the table: compare without them.
void dropLaterDetails(std::vector<Recorded>& got, const FindCase& c)
{
    for (std::size_t k = 0; k < got.size(); ++k) {
        if (k > 0 || c.detail.empty())
            got[k].detail.clear();
    }
}

const std::string kNoise = std::string("\x01\x02\xfe\xff\x00\x80\x07", 7);

TEST(FindScanTest, ValidCasesAmongOtherBytesInEveryEncoding)
{
    for (FindPath path : supportedPaths()) {
        for (const FindCase& c : kFindCases) {
            const auto m = unmark(c.marked);
            if (m.finds.empty())
                continue;
            struct Form {
                std::string bytes;
                unsigned width;
                const char* encoding;
                std::uint64_t base;
            };
            // A zero byte before UTF-16 text makes its other reading as long
            // as itself; a letter before it, one character shorter.
            const std::vector<Form> forms = {
                {kNoise + m.text + kNoise, 1, "s", kNoise.size()},
                {kNoise + utf16(m.text, true) + kNoise, 2, "l", kNoise.size()},
                {std::string("\x05\x00", 2) + utf16(m.text, true) + std::string(4, '\0'), 2, "l", 2},
                {kNoise + utf16(m.text, false) + kNoise, 2, "b", kNoise.size()},
                {std::string("\x05", 1) + utf16(m.text, false) + std::string("\x05\x06", 2), 2, "b", 1},
            };
            for (const Form& form : forms) {
                auto got = findIn(form.bytes, only(c.kind), path);
                dropLaterDetails(got, c);
                EXPECT_EQ(got, expected(c, form.base, form.width, form.encoding))
                    << m.text << " as " << form.encoding << " (" << findPathName(path) << ")";
            }
        }
    }
}

TEST(FindScanTest, ValidCasesInsideGzipArePlacedAtTheirStream)
{
    for (const FindCase& c : kFindCases) {
        const auto m = unmark(c.marked);
        if (m.finds.empty())
            continue;
        const std::string stream = testing::gzipMember("\n" + m.text + "\n");
        const std::string bytes = kNoise + stream + kNoise;
        ScanSettings settings;
        settings.inflate = true;
        auto got = findIn(bytes, only(c.kind), defaultFindPath(), settings);
        dropLaterDetails(got, c);
        std::vector<Recorded> want = expected(c, kNoise.size(), 1, "s");
        for (std::size_t k = 0; k < want.size(); ++k) {
            want[k].offset = kNoise.size();
            want[k].origin = Origin{kNoise.size(), "gzip", 1 + m.finds[k].begin};
        }
        EXPECT_EQ(got, want) << m.text;
    }
}

TEST(FindScanTest, ValuesAtTheFilesEdgesAndAcrossTinyReadsAndBatches)
{
    // The values of all valid cases, one after the other with a zero byte
    // between: the first starts the file and the last ends it.
    std::string bytes;
    std::vector<Recorded> want;
    std::vector<const FindCase*> order;
    for (const FindCase& c : kFindCases) {
        const auto m = unmark(c.marked);
        for (const auto& span : m.finds) {
            if (!bytes.empty())
                bytes += '\0';
            const std::string value = m.text.substr(span.begin, span.end - span.begin);
            want.push_back({c.kind, value, {}, bytes.size(), "s", std::nullopt});
            bytes += value;
        }
    }
    const auto sorted = [](std::vector<Recorded> v) {
        for (Recorded& r : v)
            r.detail.clear();
        std::sort(v.begin(), v.end(), [](const Recorded& a, const Recorded& b) { return a.key() < b.key(); });
        return v;
    };
    // Each value alone finds what its own kind finds in it; --find=all finds
    // those and more (a URL's host is a domain too), so compare per kind.
    for (const std::size_t readSize : {std::size_t{3}, std::size_t{4096}, std::size_t{1} << 20}) {
        ScanSettings settings;
        settings.readSize = readSize;
        settings.strings.utf16le = settings.strings.utf16be = false;
        auto got = findIn(bytes, KindSet::all(), defaultFindPath(), settings);
        std::vector<Recorded> ofCaseKinds;
        for (const Recorded& r : got) {
            if (std::any_of(want.begin(), want.end(),
                            [&r](const Recorded& w) { return w.offset == r.offset && w.kind == r.kind; }))
                ofCaseKinds.push_back(r);
        }
        EXPECT_EQ(sorted(ofCaseKinds), sorted(want)) << "read size " << readSize;
    }
    // Many strings first, so the value lands past a batch's end.
    std::string filler;
    for (int i = 0; filler.size() < 3 * FindScan::kBatchBytes; ++i)
        filler += "word" + std::to_string(i) + '\0';
    const auto got = findIn(filler + "http://example.com/x", only(FindKind::Url), defaultFindPath());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].offset, filler.size());
}

const std::string kPemBody =
    "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEpNS8IrcDjveCtYq7WrF2XtC6xShx\n"
    "ln6mMeI/hMlb+cUL9K/dg5s2yhvU9Jjo6uTTHSh5gz97WkbwepLxfE1E2A==\n";
const std::string kPem = "-----BEGIN PUBLIC KEY-----\n" + kPemBody + "-----END PUBLIC KEY-----\n";

std::string withCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

TEST(FindScanTest, PemBlocksOverLinesAreJoined)
{
    for (FindPath path : supportedPaths()) {
        const std::string joined = kPem.substr(0, kPem.size() - 1);
        // LF, CR LF, UTF-16, and after a blank line of headers.
        auto got = findIn("xx\x01" + kPem + "\x01", only(FindKind::Pem), path);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].value, joined);
        EXPECT_EQ(got[0].detail, "PUBLIC KEY");
        EXPECT_EQ(got[0].offset, 3u);
        got = findIn(withCrLf(kPem), only(FindKind::Pem), path);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].offset, 0u);
        got = findIn("\x01\x01" + utf16(kPem, true), only(FindKind::Pem), path);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].encoding, "l");
        EXPECT_EQ(got[0].offset, 2u);
        const std::string encrypted = "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n"
                                      "DEK-Info: AES-128-CBC,0123456789ABCDEF0123456789ABCDEF\n\n" +
                                      kPemBody + "-----END RSA PRIVATE KEY-----\n";
        got = findIn(encrypted, only(FindKind::Pem), path);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].detail, "RSA PRIVATE KEY");
        // Lines that do not follow one another are not one block.
        const std::string broken = "-----BEGIN PUBLIC KEY-----\n" + kPemBody.substr(0, 65) + "\x01\x02\x03\x04" +
                                   kPemBody.substr(65) + "-----END PUBLIC KEY-----\n";
        EXPECT_TRUE(findIn(broken, only(FindKind::Pem), path).empty());
        // Inside gzip: placed at the stream, within it at the BEGIN line.
        ScanSettings settings;
        settings.inflate = true;
        got = findIn("ab" + testing::gzipMember("z\n" + kPem), only(FindKind::Pem), path, settings);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].offset, 2u);
        ASSERT_TRUE(got[0].origin);
        EXPECT_EQ(got[0].origin->decodedOffset, 2u);
    }
}

std::string base64(std::string_view bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
    }
    return out;
}

TEST(FindScanTest, WhatBase64DecodesToIsLookedAtAndPlacedAtTheBlob)
{
    const std::string inner = "see https://example.org/secret or mail admin@example.com";
    const std::string blob = base64(inner);
    auto got = findIn("\x01\x01\x01" + blob + "\x01", KindSet::all(), defaultFindPath());
    std::vector<std::string> lines;
    for (const Recorded& r : got)
        lines.push_back(std::to_string(r.offset) + " " + std::string(kindName(r.kind)) + " " + r.value + " (" +
                        r.detail + ")");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "3 base64 " + blob + " (text)",
                         "3 url https://example.org/secret (in base64)",
                         "3 domain example.org (in base64)",
                         "3 email admin@example.com (in base64)",
                         "3 domain example.com (in base64)",
                     }));
    // Blobs within blobs, to a depth of two.
    const std::string twice = base64(base64("x " + base64("http://deep.example.com/ is three down") + " y"));
    got = findIn(twice, only(FindKind::Base64) , defaultFindPath());
    EXPECT_EQ(got.size(), 3u);
    KindSet urlAndBase64 = only(FindKind::Base64);
    urlAndBase64.add(FindKind::Url);
    got = findIn(twice, urlAndBase64, defaultFindPath());
    EXPECT_TRUE(std::none_of(got.begin(), got.end(), [](const Recorded& r) { return r.kind == FindKind::Url; }));
}

std::string someOfThisProgram()
{
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(std::min<std::size_t>(bytes.size(), 4u << 20));
    return bytes;
}

TEST(FindScanTest, BothPathsFindTheSameInProgramsAndRandomBytes)
{
    if (!findPathSupported(FindPath::Hyperscan))
        GTEST_SKIP() << "Hyperscan does not run here";
    std::string planted;
    for (const FindCase& c : kFindCases)
        planted += unmark(c.marked).text + '\n';
    // Random bytes find next to nothing: there, the two must agree on that.
    for (const std::string& bytes :
         {someOfThisProgram(), planted, utf16(planted, false), testing::randomBytes(2u << 20, 7)}) {
        const auto reference = findIn(bytes, KindSet::all(), FindPath::Reference);
        const auto fast = findIn(bytes, KindSet::all(), FindPath::Hyperscan);
        EXPECT_EQ(reference, fast);
        EXPECT_TRUE(!reference.empty() || bytes.size() == 2u << 20);
    }
}

// With single bytes only, the strings mode leaves out the runs without a byte
// every find of the chosen kinds holds; nothing found may change for it.
TEST(FindScanTest, RunsLeftOutForTheKindsHeldNoFind)
{
    for (const FindCase& c : kFindCases) {
        const auto m = unmark(c.marked);
        const std::string_view bytes = definitionOf(c.kind).bytesInEveryFind;
        for (const auto& span : m.finds) {
            if (!bytes.empty()) {
                EXPECT_NE(m.text.substr(span.begin, span.end - span.begin).find_first_of(bytes), std::string::npos)
                    << m.text;
            }
        }
    }
    std::string planted;
    for (const FindCase& c : kFindCases)
        planted += unmark(c.marked).text + '\n';
    KindSet urlAndEmail = only(FindKind::Url);
    urlAndEmail.add(FindKind::Email);
    std::vector<KindSet> sets{urlAndEmail};
    for (const KindDefinition* definition : kindDefinitions()) {
        if (!definition->bytesInEveryFind.empty())
            sets.push_back(only(definition->kind));
    }
    // UTF-16 readings of both orders and alignments among the strings, and
    // inside a gzip stream.
    const std::string wide = planted + utf16(planted, true) + "\x01" + utf16(planted, false) + "\x02\x03" +
                             utf16(planted, true);
    ScanSettings singleBytes;
    singleBytes.strings.utf16le = singleBytes.strings.utf16be = false;
    ScanSettings inflating;
    inflating.inflate = true;
    const std::vector<std::pair<std::string, ScanSettings>> inputs = {
        {someOfThisProgram(), singleBytes}, {someOfThisProgram(), ScanSettings{}}, {planted, singleBytes},
        {wide, ScanSettings{}}, {"ab" + testing::gzipMember(wide) + "cd", inflating}};
    for (const auto& [bytes, every] : inputs) {
        for (FindPath path : supportedPaths()) {
            for (KindSet kinds : sets) {
                ScanSettings fewer = every;
                leaveOutRunsWithoutFinds(fewer.strings, kinds);
                ASSERT_FALSE(fewer.strings.runsHolding.empty());
                const auto got = findIn(bytes, kinds, path, fewer);
                EXPECT_EQ(got, findIn(bytes, kinds, path, every)) << kinds.bits() << " " << findPathName(path);
                EXPECT_TRUE(!got.empty() || bytes.size() > 1000000) << kinds.bits();
            }
        }
    }
}

// Texts built to make a careless finder go back over what it has seen: for
// each, the work at twice the size is about twice the work.
TEST(FindScanTest, PathologicalTextsTakeWorkLinearInTheirSize)
{
    const std::vector<std::string> units = {
        "1",      "4111 ",  ".",     "@",       "A",        "a.",        "a.a@",      "1.",     ":",
        "::1:",   "/a",     "/",     "C:\\",    "\\\\a",    "http://",   "www.",      "eyJ",    "0x",
        "HKLM\\", "{0",     "f",     "DE89 ",   "1Bv",      "bc1q",      "-----BEGIN A-----", "%",  "a=",
        "x@x.com.",  "a b\\", "a-",  "=",       "-",        "0-",        "aa:",       "1.1.1.1.",
    };
    for (FindPath path : supportedPaths()) {
        Finder finder(KindSet::all(), path);
        for (const std::string& unit : units) {
            std::uint64_t work[2] = {};
            const std::size_t sizes[2] = {std::size_t{64} << 10, std::size_t{128} << 10};
            for (int k = 0; k < 2; ++k) {
                std::string text;
                while (text.size() < sizes[k])
                    text += unit;
                const std::uint64_t before = finder.context().work;
                finder.find(text);
                work[k] = finder.context().work - before;
            }
            if (std::getenv("QUARROW_SHOW_WORK"))
                std::printf("%-20s %10llu %10llu\n", unit.c_str(), static_cast<unsigned long long>(work[0]),
                            static_cast<unsigned long long>(work[1]));
            EXPECT_LE(work[0], 64 * sizes[0]) << '"' << unit << "\" " << findPathName(path);
            EXPECT_LE(work[1], 2 * work[0] + work[0] / 10) << '"' << unit << "\" " << findPathName(path);
        }
    }
}

// A charset run's text is UTF-8 whatever the charset: the distance to each
// of its characters must be where the charset's decoder found that
// character's bytes, one, two, three or four of them.
TEST(FindScanTest, CharsetRunsPlaceEachCharacterAtItsOwnBytes)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"gb18030", "\xd6\xd0\x81\x30\x81\x30\x94\x39\xfc\x36\x61"},  // 中, U+0080, U+1F600, a
        {"big5", "\xa4\xa4\x62"},
        {"euc-jp", "\x8e\xb1\xa4\xb3\x8f\xb0\xa1\x63"},  // half-width ｱ, こ, JIS X 0212 丂
        {"shift_jis", "\xb1\x82\xb1\x64"},
        {"euc-kr", "\xb0\xa1\x81\x41\x65"},
        {"windows-1251", "\xcf\xf0\xe8x"},
        {"utf-16le", std::string("\x1f\x04\x3d\xd8\x00\xde\x61\x00", 8)},
        {"utf-32be", std::string("\x00\x00\x04\x1f\x00\x00\x00\x61", 8)},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        const Charset* charset = charsetForLabel(label);
        ASSERT_NE(charset, nullptr);
        std::string text;
        std::vector<std::pair<std::size_t, std::size_t>> places;  // text index, byte offset
        const auto append = [&](char32_t c) {
            if (c < 0x80) {
                text += static_cast<char>(c);
            } else if (c < 0x800) {
                text += static_cast<char>(0xc0 | (c >> 6));
                text += static_cast<char>(0x80 | (c & 0x3f));
            } else if (c < 0x10000) {
                text += static_cast<char>(0xe0 | (c >> 12));
                text += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
                text += static_cast<char>(0x80 | (c & 0x3f));
            } else {
                text += static_cast<char>(0xf0 | (c >> 18));
                text += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
                text += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
                text += static_cast<char>(0x80 | (c & 0x3f));
            }
        };
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
        if (charset->kind == CharsetKind::MultiByte) {
            MultiByteDecoder decoder(*charset);
            for (std::size_t at = 0; at < bytes.size();) {
                const auto step = decoder.next(p + at, bytes.size() - at, true);
                ASSERT_EQ(step.kind, MultiByteDecoder::Kind::Character) << at;
                places.emplace_back(text.size(), at);
                append(step.character);
                at += step.length;
            }
        } else if (charset->kind == CharsetKind::SingleByte) {
            const auto table = singleByteTable(*charset);
            for (std::size_t at = 0; at < bytes.size(); ++at) {
                places.emplace_back(text.size(), at);
                append(table[p[at]]);
            }
        } else if (charset->kind == CharsetKind::Utf16Le) {
            for (std::size_t at = 0; at < bytes.size();) {
                char32_t c = p[at] | p[at + 1] << 8;
                places.emplace_back(text.size(), at);
                at += 2;
                if (c >= 0xd800 && c < 0xdc00) {
                    c = 0x10000 + ((c - 0xd800) << 10) + ((p[at] | p[at + 1] << 8) - 0xdc00);
                    at += 2;
                }
                append(c);
            }
        } else {
            for (std::size_t at = 0; at < bytes.size(); at += 4) {
                places.emplace_back(text.size(), at);
                append(static_cast<char32_t>(p[at] << 24 | p[at + 1] << 16 | p[at + 2] << 8 | p[at + 3]));
            }
        }
        places.emplace_back(text.size(), bytes.size());
        CharsetPositions positions;
        positions.bind(charsetIndex(*charset), text);
        for (const auto& [index, offset] : places)
            EXPECT_EQ(positions.distanceOf(index), offset) << index;
        // Asked out of order too.
        EXPECT_EQ(positions.distanceOf(places[1].first), places[1].second);
    }
}

}  // namespace
}  // namespace quarrow

// quarrow-scan --find end to end: its options and their mistakes, the text,
// CSV and JSON it writes (read back by Python's csv and json modules), with
// -z, --histogram, and --find=help.
#include "support/child_process.h"
#include "support/compressed_fixtures.h"
#include "support/temp_file.h"
#include "support/utf16_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace quarrow {
namespace {

using testing::le;

using testing::ChildEnd;
using testing::ChildProcess;
using testing::readWholeFile;
using testing::TempDir;

// Path of the program under test, built from a directory given at compile time; every scan() call
// runs it.
const std::string kProgram = std::string(QUARROW_BIN_DIR) + "/quarrow-scan";

// What one child run left behind: how it ended, and the whole text it wrote to its two captured
// streams.
struct Ran {
    ChildEnd end;
    std::string out;
    std::string err;
};

// Searches PATH for an executable called name and returns the first hit in PATH order, or an empty
// string when there is none; callers treat an empty string as "not installed".
std::string findInPath(const char* name)
{
    const char* path = std::getenv("PATH");
    // With PATH unset, only /usr/bin is searched.
    std::istringstream dirs(path ? path : "/usr/bin");
    for (std::string d; std::getline(dirs, d, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(d) / name;
        // X_OK checks that the file can be executed, so a file of that name that cannot run is
        // skipped and the search goes on.
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

// The code points of UTF-8 text, to write it in other charsets.
std::u32string codePoints(std::string_view utf8)
{
    std::u32string out;
    for (std::size_t k = 0; k < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[k]);
        // The lead byte alone sets the sequence length: below 0x80 one byte, below 0xe0 two, below
        // 0xf0 three, otherwise four. The input must be well-formed UTF-8, since the bytes that
        // follow are read as continuations without checks.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        // Keeps the lead's payload bits: for a two-byte lead, 0x7f >> 2 is 0x1f, so "П" (0xd0
        // 0x9f) starts from 0xd0 & 0x1f = 0x10.
        char32_t c = length == 1 ? lead : lead & (0x7f >> length);
        for (std::size_t j = 1; j < length; ++j)
            c = (c << 6) | (static_cast<unsigned char>(utf8[k + j]) & 0x3f);
        out += c;
        k += length;
    }
    return out;
}

// Turns UTF-8 text into UTF-16 little-endian bytes, two per 16-bit unit, so tests can plant UTF-16
// runs in their files.
std::string utf16le(std::string_view utf8)
{
    std::string out;
    // Writes one 16-bit unit, low byte first.
    auto unit = [&](char32_t u) {
        out += static_cast<char>(u & 0xff);
        out += static_cast<char>(u >> 8);
    };
    for (char32_t c : codePoints(utf8)) {
        // Code points above the basic plane become a surrogate pair. For U+1F600, 0x1F600 -
        // 0x10000 = 0xF600; its high ten bits give 0xd83d and its low ten bits give 0xde00, so the
        // character takes four bytes.
        if (c >= 0x10000) {
            unit(0xd800 + ((c - 0x10000) >> 10));
            unit(0xdc00 + ((c - 0x10000) & 0x3ff));
        } else {
            unit(c);
        }
    }
    return out;
}

// ASCII and the Cyrillic letters А to я.
std::string windows1251(std::string_view utf8)
{
    std::string out;
    for (char32_t c : codePoints(utf8))
        out += static_cast<char>(c < 0x80 ? c : c - 0x350);
    return out;
}

// Gives each test a fresh temporary directory for its inputs, its outputs and the captured streams
// of every child run.
class FindCliTest : public ::testing::Test {
protected:
    TempDir dir;

    // Runs program with args to completion and returns how it ended plus both captured streams.
    // The same two files are truncated on every call, so each result holds only its own run's
    // text.
    Ran run(const std::string& program, const std::vector<std::string>& args)
    {
        const std::string outPath = (dir.path() / "stdout").string();
        const std::string errPath = (dir.path() / "stderr").string();
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ChildEnd end;
        {
            // The inner scope ends the ChildProcess after wait(), before the descriptors are
            // closed and the files are read back.
            ChildProcess child(program, args, {-1, out, err});
            end = child.wait();
        }
        ::close(out);
        ::close(err);
        return {end, readWholeFile(outPath), readWholeFile(errPath)};
    }
    Ran scan(const std::vector<std::string>& args) { return run(kProgram, args); }

    // Two finds of the file's own bytes, one in UTF-16, and one URL twice.
    std::string sample()
    {
        // Layout by offset: 0x01 at 0, the mail text from 1 to 24 with the address at 6, 0x02 at
        // 25, the URL through le() at 26 (0x1a) taking 40 bytes, 0x03 at 66, and the plain URL at
        // 67 (0x43). These are the hex offsets the "text with offsets" case expects.
        return dir.write("sample.bin", std::string("\x01") + "Mail bob@example.org now\x02" +
                                           le("http://example.net/a") + "\x03" + "http://example.net/a\x04");
    }
};

// Each row runs the program with its arguments and must give exactly that exit code, standard
// output and standard error.
TEST_F(FindCliTest, OptionsTable)
{
    const std::string in = sample();
    // Every usage error exits with 2 and ends with this line; the missing-file error exits with 1
    // and does not.
    const std::string hint = "Try 'quarrow-scan --help'.\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string out, err;
    };
    const std::vector<Case> cases = {
        {"text with offsets",
         {"--find=email,url", "-t", "x", in},
         0,
         "      6 email bob@example.org\n     1a url http://example.net/a\n     43 url http://example.net/a\n",
         ""},
        {"all kinds", {"--find=all", "-e", "s", in}, 0,
         "email bob@example.org\ndomain example.org\nurl http://example.net/a\ndomain example.net\n", ""},
        {"single bytes only", {"--find", "url", "-e", "s", in}, 0, "url http://example.net/a\n", ""},
        {"histogram", {"--find=url,domain", "--histogram", in}, 0,
         "      2 url http://example.net/a\n      2 domain example.net\n      1 domain example.org\n", ""},
        {"minimum length drops the short strings", {"--find=email", "-n", "30", in}, 0, "", ""},
        {"unknown kind", {"--find=url,mail", in}, 2, "",
         "quarrow-scan: 'mail' is not a kind to find; --find=help lists them\n" + hint},
        {"histogram alone", {"--histogram", in}, 2, "", "quarrow-scan: option --histogram needs --find\n" + hint},
        {"with --strings", {"--find=url", "--strings", in}, 2, "",
         "quarrow-scan: options --find and --strings cannot be used together\n" + hint},
        {"with symbols", {"--find=url", "-s", ".", in}, 2, "",
         "quarrow-scan: option -s does not apply to --find, which reads tab and bytes 32 to 126\n" + hint},
        {"with row options", {"--find=url", "-w", "40", in}, 2, "",
         "quarrow-scan: options -w, -m and --crlf do not apply to --find\n" + hint},
        {"bad encoding", {"--find=url", "-e", "u", in}, 2, "",
         "quarrow-scan: 'u' is not an encoding: s, l, b or all\n" + hint},
        {"bad format", {"--find=url", "--format=xml", in}, 2, "",
         "quarrow-scan: 'xml' is not a format: text, csv or json\n" + hint},
        {"bad -U mode", {"--find=url", "-U", "q", in}, 2, "",
         "quarrow-scan: 'q' is not a -U mode: default, locale, invalid, hex, escape or highlight\n" + hint},
        {"script without a charset", {"--find=url", "--script=Cyrillic", in}, 2, "",
         "quarrow-scan: options --script and --keep-noise need --charset\n" + hint},
        {"unknown charset", {"--find=url", "--charset=klingon", in}, 2, "",
         "quarrow-scan: 'klingon' is not a charset (--charset=help lists them)\n" + hint},
        {"output separator", {"--find=url", "--output-separator=;", in}, 2, "",
         "quarrow-scan: options -n, -e, -U, --printable, --format and the other strings options need --strings\n" +
             hint},
        {"missing file", {"--find=url", (dir.path() / "nothing").string()}, 1, "", "quarrow-scan: File not found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran ran = scan(c.args);
        // If the child did not finish, its exit code and streams mean nothing, so the row stops
        // here.
        ASSERT_TRUE(ran.end.finished);
        EXPECT_EQ(ran.end.exitCode, c.exitCode);
        EXPECT_EQ(ran.out, c.out);
        EXPECT_EQ(ran.err, c.err);
    }
}

TEST_F(FindCliTest, HelpListsEveryKindOnALineWithoutAFile)
{
    // --find=help needs no file and exits with 0.
    const Ran ran = scan({"--find=help"});
    EXPECT_EQ(ran.end.exitCode, 0);
    std::istringstream lines(ran.out);
    std::string line;
    // The first line is a heading and is skipped.
    std::getline(lines, line);
    std::vector<std::string> kinds;
    while (std::getline(lines, line))
        kinds.push_back(line.substr(2, line.find(' ', 2) - 2));
    EXPECT_EQ(kinds, (std::vector<std::string>{"url", "email", "domain", "ipv4", "ipv6", "mac", "path-windows",
                                               "path-unix", "registry", "guid", "pem", "jwt", "base64", "hex",
                                               "card", "iban", "bitcoin", "ethereum"}));
    // The general help must mention the option as well.
    EXPECT_NE(scan({"--help"}).out.find("--find=KINDS"), std::string::npos);
}

// Values that need escaping, a PEM block's lines, details, and with -z the
// stream's place: all read back by Python.
TEST_F(FindCliTest, CsvAndJsonLoadInPython)
{
    const std::string python = findInPath("python3");
    if (python.empty())
        GTEST_SKIP() << "python3 is not installed";
    const std::string pem = "-----BEGIN PUBLIC KEY-----\n"
                            "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEpNS8IrcDjveCtYq7WrF2XtC6xShx\n"
                            "ln6mMeI/hMlb+cUL9K/dg5s2yhvU9Jjo6uTTHSh5gz97WkbwepLxfE1E2A==\n"
                            "-----END PUBLIC KEY-----\n";
    // The quoted Windows path holds a space and double quotes, so the path find stops after "A"
    // and the text around it needs escaping in CSV and JSON. The hex string and the PEM block
    // follow on later lines.
    const std::string inner = "x\n\"C:\\Program Files\\A \"B\"\\c.exe\" hash d41d8cd98f00b204e9800998ecf8427e\n" + pem;
    // File layout: "ab" at 0, inner from 2, then 0x01, then a gzip member holding inner again.
    // Each value is therefore found once in the file's own bytes and, with -z, once more in the
    // inflated stream.
    const std::string in = dir.write("in.bin", "ab" + inner + "\x01" + testing::gzipMember(inner));
    // The script reads either format into the same seven fields and prints one line per record,
    // with the value passed through %r so escapes show. A JSON null inflated_offset becomes an
    // empty field, which matches CSV's empty cell.
    const std::string script = dir.write("read.py", R"(import csv, json, sys
kind, path = sys.argv[1], sys.argv[2]
with open(path, newline='', encoding='utf-8') as f:
    if kind == 'csv':
        rows = list(csv.reader(f))
        assert rows[0] == ['offset', 'kind', 'value', 'encoding', 'inflated_offset', 'container', 'detail'], rows[0]
        records = [(int(r[0]), r[1], r[2], r[3], r[4], r[5], r[6]) for r in rows[1:]]
    else:
        records = [(o['offset'], o['kind'], o['value'], o['encoding'],
                    '' if o['inflated_offset'] is None else str(o['inflated_offset']), o['container'], o['detail'])
                   for o in map(json.loads, f)]
for r in records:
    print('%d|%s|%r|%s|%s|%s|%s' % r)
)");
    // The PEM value as %r prints it, with each newline shown as \n.
    const std::string pemValue = "'-----BEGIN PUBLIC KEY-----\\n"
                                 "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEpNS8IrcDjveCtYq7WrF2XtC6xShx\\n"
                                 "ln6mMeI/hMlb+cUL9K/dg5s2yhvU9Jjo6uTTHSh5gz97WkbwepLxfE1E2A==\\n"
                                 "-----END PUBLIC KEY-----'";
    // Offset of the gzip member: the 2 bytes of "ab", the inner text and the 0x01 byte. Every find
    // inside the stream is reported at this offset.
    const std::size_t stream = 2 + inner.size() + 1;
    // In the file itself the path is at 5 (after "ab", "x\n" and the quote), the hex at 40 and the
    // PEM at 73. Inside the stream the same finds are at 3, 38 and 71, two less, because inner
    // starts at 0 there instead of 2.
    const std::string expected = "5|path-windows|'C:\\\\Program Files\\\\A'|s||file|\n"
                                 "40|hex|'d41d8cd98f00b204e9800998ecf8427e'|s||file|md5-like\n"
                                 "73|pem|" + pemValue + "|s||file|PUBLIC KEY\n" +
                                 std::to_string(stream) + "|path-windows|'C:\\\\Program Files\\\\A'|s|3|gzip|\n" +
                                 std::to_string(stream) + "|hex|'d41d8cd98f00b204e9800998ecf8427e'|s|38|gzip|md5-like\n" +
                                 std::to_string(stream) + "|pem|" + pemValue + "|s|71|gzip|PUBLIC KEY\n";
    for (const char* format : {"csv", "json"}) {
        SCOPED_TRACE(format);
        const std::string out = (dir.path() / (std::string("out.") + format)).string();
        const Ran wrote = scan({"--find=path-windows,hex,pem", "-z", std::string("--format=") + format, "-o", out, in});
        ASSERT_EQ(wrote.end.exitCode, 0) << wrote.err;
        const Ran read = run(python, {script, format, out});
        EXPECT_EQ(read.end.exitCode, 0) << read.err;
        EXPECT_EQ(read.out, expected);
    }
    // Without -z the records end with encoding and detail.
    const Ran plain = scan({"--find=hex", "--format=csv", in});
    EXPECT_EQ(plain.out, "offset,kind,value,encoding,detail\r\n"
                         "40,hex,\"d41d8cd98f00b204e9800998ecf8427e\",s,\"md5-like\"\r\n");
    // With -z the histogram counts both copies of the hex string (2); the CSV histogram, run
    // without -z, counts only the plain copy (1).
    const Ran histogram = scan({"--find=hex", "--histogram", "--format=json", "-z", in});
    EXPECT_EQ(histogram.out, "{\"kind\":\"hex\",\"count\":2,\"value\":\"d41d8cd98f00b204e9800998ecf8427e\"}\n");
    const Ran histogramCsv = scan({"--find=hex", "--histogram", "--format=csv", in});
    EXPECT_EQ(histogramCsv.out, "kind,count,value\r\nhex,1,\"d41d8cd98f00b204e9800998ecf8427e\"\r\n");
}

// An address and a URL among other writing, read as -U and --charset read
// it: each find sits at its own first byte in the file, in whatever bytes
// the characters before it took there (two or four in UTF-16, one or two
// in Shift_JIS, escapes in ISO-2022-JP), and inside a gzip stream at the
// stream with its place in the inflated bytes.
TEST_F(FindCliTest, FindsInUnicodeAndCharsetRunsAtTheirOwnBytes)
{
    // The emoji version puts a four-byte surrogate pair into the UTF-16 text before the address.
    const std::string cyrillic = "Пишите на ivan@example.org или http://example.com/a сегодня";
    const std::string withEmoji = "Пишите \U0001F600 на ivan@example.org или http://example.com/a сегодня";
    // "こんにちは、ｱﾄﾞﾚｽは" (half-width katakana: one byte each), the address,
    // "です ", the URL.
    const std::string shiftJis = "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x81" "A\xb1\xc4\xde\xda\xbd\x82\xcd"
                                 "ivan@example.org\x82\xc5\x82\xb7 http://example.com/a";
    // The same in ISO-2022-JP, whose escapes switch between ASCII and JIS.
    const std::string iso2022Jp = "\x1b$B$3$s$K$A$O!\"\x1b(Bivan@example.org \x1b$B$G$9\x1b(B http://example.com/a";
    // Junk bytes go before and after each text, so that no find sits at the start of the file.
    const std::string junk = "\x01\x02\xff";
    const std::string utf16Inner = junk + utf16le(withEmoji) + junk;
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string bytes;
        std::string encoding;
        // For utf16 cases the values are looked up in their le() form when the expected offset is
        // worked out. For gzip cases the input is "ab" and then a gzip member, and the program
        // runs with -z.
        bool utf16 = false;
        bool gzip = false;
    };
    const std::vector<Case> cases = {
        {"-U", {"-U", "escape"}, junk + withEmoji + junk, "utf-8"},
        {"utf-8", {"--charset=utf-8"}, junk + withEmoji + junk, "utf-8"},
        {"utf-16le", {"--charset=utf-16le"}, utf16Inner, "utf-16le", true},
        {"windows-1251", {"--charset=windows-1251"}, junk + windows1251(cyrillic) + junk, "windows-1251"},
        {"shift_jis", {"--charset=shift_jis"}, junk + shiftJis + junk, "shift_jis"},
        {"iso-2022-jp", {"--charset=iso-2022-jp"}, junk + iso2022Jp + junk, "iso-2022-jp"},
        {"utf-16le in gzip", {"--charset=utf-16le", "-z"}, "ab" + testing::gzipMember(utf16Inner), "utf-16le", true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = dir.write("charset.bin", c.bytes);
        std::vector<std::string> args = {"--find=email,url", "--format=csv"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(in);
        const Ran ran = scan(args);
        ASSERT_EQ(ran.end.exitCode, 0) << ran.err;
        // The expected CSV row gives as offset the first byte where the value's own bytes appear
        // in the input, for example 3 junk bytes plus the encoded words before it. In the gzip
        // case the offset is the stream's, 2, and the value's place in utf16Inner becomes the
        // inflated offset.
        auto line = [&](const std::string& kind, const std::string& value) {
            const std::string planted = c.utf16 ? le(value) : value;
            if (!c.gzip)
                return std::to_string(c.bytes.find(planted)) + "," + kind + ",\"" + value + "\"," + c.encoding +
                       ",\"\"\r\n";
            return "2," + kind + ",\"" + value + "\"," + c.encoding + "," + std::to_string(utf16Inner.find(planted)) +
                   ",gzip,\"\"\r\n";
        };
        // The inflated_offset and container columns appear only with -z.
        const std::string header = c.gzip ? "offset,kind,value,encoding,inflated_offset,container,detail\r\n"
                                           : "offset,kind,value,encoding,detail\r\n";
        EXPECT_EQ(ran.out, header + line("email", "ivan@example.org") + line("url", "http://example.com/a"));
    }
}

}  // namespace
}  // namespace quarrow

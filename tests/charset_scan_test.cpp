// Runs of text in named charsets (--charset): a table of edge cases on the
// plain and the fast loops at every read size, and both loops on random
// bytes for every charset (the fuzz target's check).
#include "checks/charset_agreement.h"
#include "support/memory_source.h"
#include "text/code_points.h"
#include "text/text_model.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quarrow {
namespace {

// Records each string as offset, encoding label and text, joined by "|", so a whole scan compares
// as one string.
class ListSink : public StringSink {
public:
    std::string list;
    void found(const FoundString& s) override
    {
        if (!list.empty())
            list += "|";
        list += std::to_string(s.offset) + ":" + std::string(encodingLabel(s)) + ":" + std::string(s.text);
    }
};

// Low byte first, for example u'A' gives the bytes 0x41, 0x00.
std::string utf16le(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s) {
        out += static_cast<char>(c & 0xff);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// High byte first, for example u'A' gives 0x00, 0x41.
std::string utf16be(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s) {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xff);
    }
    return out;
}

// Pieces put together (appending, which GCC 12 does not warn about).
std::string join(std::initializer_list<std::string_view> pieces)
{
    std::string out;
    for (std::string_view piece : pieces)
        out.append(piece);
    return out;
}

// single is turned off, so only the named charsets are scanned, and keepNoise defaults to true.
StringsOptions charsetOptions(std::initializer_list<const char*> labels, int minLength, bool keepNoise = true)
{
    StringsOptions o;
    o.single = false;
    o.minLength = minLength;
    o.keepNoise = keepNoise;
    for (const char* label : labels)
        o.charsets.push_back(charsetIndex(*charsetForLabel(label)));
    return o;
}

struct CharsetCase {
    const char* name;
    std::string bytes;
    StringsOptions options;
    std::string expected;
};

TEST(CharsetScanTest, EdgeCasesOnEveryLoopAndReadSize)
{
    const std::string russian1251 = "\xcf\xf0\xe8\xe2\xe5\xf2";  // Привет
    const std::vector<CharsetCase> cases = {
        {"UTF-8 across every read edge", "\x01\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd0\xbc\xd0\xb8\xd1\x80\x01",
         charsetOptions({"utf-8"}, 4), "1:utf-8:Привет мир"},
        {"-n counts characters", "\x01\xd0\x96\xd0\x96\xd0\x96\x01\xd0\x96\xd0\x96\xd0\x96\xd0\x96\x01",
         charsetOptions({"utf-8"}, 4), "8:utf-8:ЖЖЖЖ"},
        {"sequence cut by the end of the input", "abcd\xd0", charsetOptions({"utf-8"}, 4), "0:utf-8:abcd"},
        {"sequence cut by ASCII, which starts again", "ab\xe6\x97xyz1", charsetOptions({"utf-8"}, 3),
         "4:utf-8:xyz1"},
        {"overlong, surrogate and past U+10FFFF end runs",
         "abc\xc0\x80" "def\xed\xa0\x80" "ghi\xf4\x90\x80\x80" "jkl", charsetOptions({"utf-8"}, 3),
         "0:utf-8:abc|5:utf-8:def|11:utf-8:ghi|18:utf-8:jkl"},
        {"UTF-8 BOM is no text character", "\xef\xbb\xbfHello", charsetOptions({"utf-8"}, 4), "3:utf-8:Hello"},
        {"combining marks belong to the run", "Cafe\xcc\x81 noir", charsetOptions({"utf-8"}, 4),
         "0:utf-8:Cafe\xcc\x81 noir"},
        {"controls end runs, tab does not", "one\ttwo\nthree", charsetOptions({"utf-8"}, 4),
         "0:utf-8:one\ttwo|8:utf-8:three"},
        {"UTF-16LE at an odd offset", join({"\x07", utf16le(u"Привет")}), charsetOptions({"utf-16le"}, 4, false),
         "1:utf-16le:Привет"},
        {"UTF-16BE at both alignments", join({utf16be(u"Hello"), "\x01", utf16be(u"World")}),
         charsetOptions({"utf-16be"}, 4, false), "0:utf-16be:Hello|11:utf-16be:World"},
        {"surrogate pair (the other alignment too, noise kept)", utf16le(u"ab\U0001F600cd"),
         charsetOptions({"utf-16le"}, 4), "0:utf-16le:ab😀cd|1:utf-16le:戀㴀Ø揞搀"},
        {"lone surrogate ends the run", join({utf16le(u"abcd"), std::string_view("\x00\xd8", 2), utf16le(u"efgh")}),
         charsetOptions({"utf-16le"}, 4, false), "0:utf-16le:abcd|10:utf-16le:efgh"},
        {"UTF-16 BOM is no text character", join({"\xff\xfe", utf16le(u"Hello")}), charsetOptions({"utf-16le"}, 4, false),
         "2:utf-16le:Hello"},
        {"UTF-32 little-endian", std::string("A\0\0\0\x16\x04\0\0B\0\0\0C\0\0\0", 16),
         charsetOptions({"utf-32le"}, 4), "0:utf-32le:AЖBC"},
        {"single-byte code page", join({"\x01", russian1251, "\x01"}), charsetOptions({"windows-1251"}, 4),
         "1:windows-1251:Привет"},
        {"code page byte that maps nothing", "abc\x98" "def", charsetOptions({"windows-1251"}, 3),
         "0:windows-1251:abc|4:windows-1251:def"},
        {"Shift_JIS lead bytes", "\x01\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x01", charsetOptions({"shift_jis"}, 4),
         "1:shift_jis:あいうえお"},
        {"English with typographic quotes is one string", "\x01Unable to load \xe2\x80\x9c%s\xe2\x80\x9d\x01",
         charsetOptions({"utf-8"}, 4, false), "1:utf-8:Unable to load “%s”"},
        {"a stray lead byte before Shift_JIS text is read past", "\x01\x01\x89" "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd" "\x01",
         charsetOptions({"shift_jis"}, 4, false), "3:shift_jis:ファイルを開けませんでした"},
        {"Shift_JIS lead byte without its trail", "\x82\x20" "abc", charsetOptions({"shift_jis"}, 3),
         "1:shift_jis: abc"},
        {"GBK", "\x81\x40\xd6\xd0\xce\xc4\xd7\xd6\xb7\xfb", charsetOptions({"gbk"}, 4), "0:gbk:丂中文字符"},
        {"GB18030 four-byte sequence", "\x81\x30\x8b\x38\xd6\xd0\xce\xc4\xd7\xd6\xb7\xfb",
         charsetOptions({"gb18030"}, 4), "0:gb18030:Ā中文字符"},
        {"Big5", "\xa4\x40\xa4\xa4\xa4\xe5\xa6\x72\xa4\xb8", charsetOptions({"big5"}, 4), "0:big5:一中文字元"},
        {"EUC-KR", "\xb0\xa1\xb3\xaa\xb4\xd9\xb6\xf3\xb8\xb6", charsetOptions({"euc-kr"}, 4), "0:euc-kr:가나다라마"},
        {"EUC-JP", "\xa4\xa2\xa4\xa4\xa4\xa6\xa4\xa8\xa4\xaa", charsetOptions({"euc-jp"}, 4), "0:euc-jp:あいうえお"},
        {"ASCII runs come once, from the first ASCII charset listed; at one offset, table order", join({"\x01Hello\x01", russian1251}),
         charsetOptions({"windows-1251", "utf-8", "koi8-r"}, 4), "1:windows-1251:Hello|7:koi8-r:оПХБЕР|7:windows-1251:Привет"},
        {"the rule cuts where another writing system starts",
         "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", charsetOptions({"utf-8"}, 2, false),
         "0:utf-8:Привет|12:utf-8:日本語"},
        {"ASCII read as UTF-16 is no writing, though its pairs of bytes are Han; kana and Han text is",
         join({"\n                Ignore case distinctions\n", std::string_view("\0\0", 2),
               utf16le(u"おしまいです、ファイルを開けません")}),
         charsetOptions({"utf-16le"}, 4, false), "44:utf-16le:おしまいです、ファイルを開けません"},
        {"--script keeps the runs of a script", "\x01Hello world\x01\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\x01",
         [] {
             StringsOptions o = charsetOptions({"utf-8"}, 4);
             o.scripts = {*scriptNamed("Cyrillic")};
             return o;
         }(),
         "13:utf-8:Привет"},
    };
    // Each case runs on both scan paths at six read sizes; a read size of 1 makes every multi-byte
    // sequence straddle reads, and each run must give the same list.
    for (const CharsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (ScanPath path : {ScanPath::Reference, ScanPath::Portable}) {
            for (std::size_t readSize : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                         std::size_t{64}, std::size_t{256 * 1024}}) {
                SCOPED_TRACE(std::string(scanPathName(path)) + " read size " + std::to_string(readSize));
                ListSink sink;
                ScanOptions tuning;
                tuning.path = path;
                tuning.readSize = readSize;
                testing::MemorySource source(c.bytes);
                scanStrings(source, c.options, sink, tuning);
                EXPECT_EQ(sink.list, c.expected);
            }
        }
    }
}

// Every charset's loops agree on random bytes rich in its own text, and on
// a program's ASCII strings (which UTF-16 reads as shifted ASCII).
TEST(CharsetScanTest, FastLoopsAgreeWithThePlainOnesForEveryCharset)
{
    // A fixed seed, so a failing round repeats the same way.
    std::mt19937 rng(23);
    // Appends length pieces, each either a NUL byte (about one in six) or one of the words.
    const auto asciiStrings = [&](std::string& input, std::size_t length) {
        static constexpr std::string_view kWords[] = {"callback", "    ", "return", "Ignore case", "(%s)", "\n",
                                                      "--------", "update"};
        while (length-- > 0)
            input += rng() % 6 == 0 ? std::string_view("\0", 1) : kWords[rng() % std::size(kWords)];
    };
    for (std::size_t index = 0; index < charsets().size(); ++index) {
        for (int round = 0; round < 8; ++round) {
            // The input begins with the settings bytes: the first picks the charset by index, the
            // next two are random.
            std::string input(fuzz::kCharsetSettingsBytes, '\0');
            input[0] = static_cast<char>(index);
            input[1] = static_cast<char>(rng());
            input[2] = static_cast<char>(rng());
            const std::size_t length = 100 + rng() % 3000;
            // Rounds 6 and 7 use ASCII words; odd rounds below 6 use fully random bytes; even
            // rounds use bytes from 0x20 to 0xff with about one in three set to zero.
            if (round >= 6)
                asciiStrings(input, length / 4);
            else
                for (std::size_t i = 0; i < length; ++i)
                    input += static_cast<char>(round % 2 ? rng() : (rng() % 3 == 0 ? 0 : 0x20 + rng() % 0xe0));
            // An empty string from charsetDisagreement means the two loops agreed.
            EXPECT_EQ(fuzz::charsetDisagreement(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), "")
                << charsets()[index].name << " round " << round;
        }
    }
}

// The bound that lets the rule pass over noise never passes over writing:
// pieces of writing in many scripts, cut anywhere and set among random
// characters, give the same stretches with and without it.
TEST(CharsetScanTest, TheRulesBoundKeepsWhatScoringKeeps)
{
    const std::u32string writing[] = {
        U"Не удалось открыть файл", U"Δεν ήταν δυνατό το άνοιγμα", U"ファイルを開けませんでした",
        U"无法打开文件，请重试", U"파일을 열 수 없습니다", U"تعذر فتح الملف", U"לא ניתן לפתוח את הקובץ",
        U"ไม่สามารถเปิดแฟ้มได้", U"Impossible d'ouvrir le fichier « été »", U"ფაილის გახსნა ვერ მოხერხდა",
        U"फ़ाइल खोलने में असमर्थ", U"Datei konnte nicht geöffnet werden: %s",
    };
    // A fixed seed, so the 400 rounds are the same on every run.
    std::mt19937 rng(19);
    const auto randomCharacter = [&] {
        for (;;) {
            // About one in three characters comes from 0x20 to 0x7e, the rest from anywhere below
            // 0x10000, and draws that are not text are retried.
            const auto c = static_cast<char32_t>(rng() % 3 == 0 ? 0x20 + rng() % 0x5f : rng() % 0x10000);
            if (CodePoints::get().isText(c))
                return c;
        }
    };
    for (int round = 0; round < 400; ++round) {
        std::u32string characters;
        for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k) {
            for (std::size_t n = rng() % 12; n > 0; --n)
                characters += randomCharacter();
            const std::u32string& text = writing[rng() % std::size(writing)];
            // A slice from a random starting character, at least one long and no longer than the
            // rest of the text.
            const std::size_t from = rng() % text.size();
            characters += text.substr(from, 1 + rng() % (text.size() - from));
        }
        // Each round is tried for every character width, with its own random minimum length from 1
        // to 8 and ASCII flag.
        for (CharacterBytes bytes : {CharacterBytes::Utf8, CharacterBytes::Utf16, CharacterBytes::Utf32,
                                     CharacterBytes::OneByte, CharacterBytes::DoubleByte}) {
            const std::size_t minLength = 1 + rng() % 8;
            const bool ascii = rng() % 2;
            const auto fast = writtenSpans(characters, bytes, minLength, ascii);
            const auto plain = writtenSpansScored(characters, bytes, minLength, ascii);
            // The counts are asserted first, so the loop below never indexes past the end of
            // either list.
            ASSERT_EQ(fast.size(), plain.size()) << "round " << round;
            for (std::size_t i = 0; i < fast.size(); ++i) {
                EXPECT_EQ(fast[i].begin, plain[i].begin);
                EXPECT_EQ(fast[i].end, plain[i].end);
                EXPECT_EQ(fast[i].script, plain[i].script);
            }
        }
    }
}

}  // namespace
}  // namespace quarrow

/*
 * Holds the fixed table of charsets the strings mode accepts, each with its name, kind, ICU
 * converter name, the labels that select it and whether its bytes 0 to 0x7f are ASCII.
 * charsetForLabel trims ASCII white space from a label, lowers its ASCII letters and compares it
 * with every label of every entry in table order, returning a pointer into the table. charsetIndex
 * turns such a pointer back into its position, so a stored index and charsets() agree only while
 * the table keeps its order.
 */
#include "text/charsets.h"

#include <array>

namespace quarrow {
namespace {

// Labels for each charset, all lower case and without surrounding white space: charsetForLabel
// lowers only the input and compares byte for byte, so an upper-case letter here would never
// match. kLabelsN belongs to entry N of kCharsets below, from kLabels0 for utf-8 to kLabels39 for
// euc-kr.
constexpr std::string_view kLabels0[] = {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"};
// The bare "utf-16" label, with no byte order, selects the little-endian entry; "utf-32" does the
// same in kLabels3.
constexpr std::string_view kLabels1[] = {"utf-16", "utf-16le"};
constexpr std::string_view kLabels2[] = {"utf-16be"};
constexpr std::string_view kLabels3[] = {"utf-32", "utf-32le"};
constexpr std::string_view kLabels4[] = {"utf-32be"};
constexpr std::string_view kLabels5[] = {"866", "cp866", "csibm866", "ibm866"};
constexpr std::string_view kLabels6[] = {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2", "iso_8859-2:1987", "l2", "latin2"};
constexpr std::string_view kLabels7[] = {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3", "iso_8859-3:1988", "l3", "latin3"};
constexpr std::string_view kLabels8[] = {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4", "iso_8859-4:1988", "l4", "latin4"};
constexpr std::string_view kLabels9[] = {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595", "iso_8859-5", "iso_8859-5:1988"};
constexpr std::string_view kLabels10[] = {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114", "iso-8859-6", "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596", "iso_8859-6", "iso_8859-6:1987"};
constexpr std::string_view kLabels11[] = {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126", "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"};
constexpr std::string_view kLabels12[] = {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138", "iso8859-8", "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual"};
constexpr std::string_view kLabels13[] = {"csiso88598i", "iso-8859-8-i", "logical"};
constexpr std::string_view kLabels14[] = {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"};
constexpr std::string_view kLabels15[] = {"iso-8859-13", "iso8859-13", "iso885913"};
constexpr std::string_view kLabels16[] = {"iso-8859-14", "iso8859-14", "iso885914"};
constexpr std::string_view kLabels17[] = {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"};
constexpr std::string_view kLabels18[] = {"iso-8859-16"};
constexpr std::string_view kLabels19[] = {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"};
constexpr std::string_view kLabels20[] = {"koi8-ru", "koi8-u"};
constexpr std::string_view kLabels21[] = {"csmacintosh", "mac", "macintosh", "x-mac-roman"};
constexpr std::string_view kLabels22[] = {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"};
constexpr std::string_view kLabels23[] = {"cp1250", "windows-1250", "x-cp1250"};
constexpr std::string_view kLabels24[] = {"cp1251", "windows-1251", "x-cp1251"};
// "ascii", "us-ascii", "latin1" and "iso-8859-1" are all in this list, so each of them selects
// windows-1252 rather than a charset of its own.
constexpr std::string_view kLabels25[] = {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252", "x-cp1252"};
constexpr std::string_view kLabels26[] = {"cp1253", "windows-1253", "x-cp1253"};
constexpr std::string_view kLabels27[] = {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9", "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"};
constexpr std::string_view kLabels28[] = {"cp1255", "windows-1255", "x-cp1255"};
constexpr std::string_view kLabels29[] = {"cp1256", "windows-1256", "x-cp1256"};
constexpr std::string_view kLabels30[] = {"cp1257", "windows-1257", "x-cp1257"};
constexpr std::string_view kLabels31[] = {"cp1258", "windows-1258", "x-cp1258"};
constexpr std::string_view kLabels32[] = {"x-mac-cyrillic", "x-mac-ukrainian"};
// "gb2312" and its aliases sit with "gbk" here, so all of them select the gbk entry, whose
// converter is named windows-936.
constexpr std::string_view kLabels33[] = {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk", "iso-ir-58", "x-gbk"};
constexpr std::string_view kLabels34[] = {"gb18030"};
constexpr std::string_view kLabels35[] = {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"};
constexpr std::string_view kLabels36[] = {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"};
constexpr std::string_view kLabels37[] = {"csiso2022jp", "iso-2022-jp"};
constexpr std::string_view kLabels38[] = {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis"};
constexpr std::string_view kLabels39[] = {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601", "ksc_5601", "windows-949"};

// The Encoding Standard's encodings (all but "replacement" and
// "x-user-defined"), UTF-32 added; converter is ICU's name.
constexpr Charset kCharsets[] = {
    {"utf-8", CharsetKind::Utf8, "UTF-8", kLabels0, true},
    {"utf-16le", CharsetKind::Utf16Le, "UTF-16LE", kLabels1, false},
    {"utf-16be", CharsetKind::Utf16Be, "UTF-16BE", kLabels2, false},
    {"utf-32le", CharsetKind::Utf32Le, "UTF-32LE", kLabels3, false},
    {"utf-32be", CharsetKind::Utf32Be, "UTF-32BE", kLabels4, false},
    {"ibm866", CharsetKind::SingleByte, "ibm-866", kLabels5, true},
    {"iso-8859-2", CharsetKind::SingleByte, "ISO-8859-2", kLabels6, true},
    {"iso-8859-3", CharsetKind::SingleByte, "ISO-8859-3", kLabels7, true},
    {"iso-8859-4", CharsetKind::SingleByte, "ISO-8859-4", kLabels8, true},
    {"iso-8859-5", CharsetKind::SingleByte, "ISO-8859-5", kLabels9, true},
    {"iso-8859-6", CharsetKind::SingleByte, "ISO-8859-6", kLabels10, true},
    {"iso-8859-7", CharsetKind::SingleByte, "ISO-8859-7", kLabels11, true},
    {"iso-8859-8", CharsetKind::SingleByte, "ISO-8859-8", kLabels12, true},
    {"iso-8859-8-i", CharsetKind::SingleByte, "ISO-8859-8-I", kLabels13, true},
    {"iso-8859-10", CharsetKind::SingleByte, "ISO-8859-10", kLabels14, true},
    {"iso-8859-13", CharsetKind::SingleByte, "ISO-8859-13", kLabels15, true},
    {"iso-8859-14", CharsetKind::SingleByte, "ISO-8859-14", kLabels16, true},
    {"iso-8859-15", CharsetKind::SingleByte, "ISO-8859-15", kLabels17, true},
    {"iso-8859-16", CharsetKind::SingleByte, "ISO-8859-16", kLabels18, true},
    {"koi8-r", CharsetKind::SingleByte, "KOI8-R", kLabels19, true},
    {"koi8-u", CharsetKind::SingleByte, "KOI8-U", kLabels20, true},
    {"macintosh", CharsetKind::SingleByte, "macintosh", kLabels21, true},
    {"windows-874", CharsetKind::SingleByte, "windows-874", kLabels22, true},
    {"windows-1250", CharsetKind::SingleByte, "windows-1250", kLabels23, true},
    {"windows-1251", CharsetKind::SingleByte, "windows-1251", kLabels24, true},
    {"windows-1252", CharsetKind::SingleByte, "windows-1252", kLabels25, true},
    {"windows-1253", CharsetKind::SingleByte, "windows-1253", kLabels26, true},
    {"windows-1254", CharsetKind::SingleByte, "windows-1254", kLabels27, true},
    {"windows-1255", CharsetKind::SingleByte, "windows-1255", kLabels28, true},
    {"windows-1256", CharsetKind::SingleByte, "windows-1256", kLabels29, true},
    {"windows-1257", CharsetKind::SingleByte, "windows-1257", kLabels30, true},
    {"windows-1258", CharsetKind::SingleByte, "windows-1258", kLabels31, true},
    {"x-mac-cyrillic", CharsetKind::SingleByte, "x-mac-cyrillic", kLabels32, true},
    {"gbk", CharsetKind::MultiByte, "windows-936", kLabels33, true},
    {"gb18030", CharsetKind::MultiByte, "gb18030", kLabels34, true},
    {"big5", CharsetKind::MultiByte, "windows-950", kLabels35, true},
    {"euc-jp", CharsetKind::MultiByte, "EUC-JP", kLabels36, true},
    {"iso-2022-jp", CharsetKind::MultiByte, "ISO-2022-JP", kLabels37, true},
    {"shift_jis", CharsetKind::MultiByte, "windows-31j", kLabels38, true},
    {"euc-kr", CharsetKind::MultiByte, "windows-949", kLabels39, true},
};

// The five characters trimmed as ASCII white space; vertical tab is not among them, so a label
// padded with it finds no charset.
bool isAsciiWhitespace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// Lowers only A to Z and leaves every other byte as it is, including bytes from 0x80 up, so the
// locale never affects label matching.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// The whole table as a span over static storage; pointers into it stay valid for the life of the
// program.
std::span<const Charset> charsets()
{
    return kCharsets;
}

// Example: " UTF-8\n" trims to "UTF-8". Labels of another size are skipped, "utf-8" has size 5,
// and "UTF-8" lowered letter by letter equals it, so the utf-8 entry is returned.
const Charset* charsetForLabel(std::string_view label)
{
    // Trims the front first, then the back; an empty or all-white-space label ends up empty and,
    // as no label in the tables is empty, gives nullptr.
    while (!label.empty() && isAsciiWhitespace(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && isAsciiWhitespace(label.back()))
        label.remove_suffix(1);
    // A linear search over the 40 entries and their labels; the size check skips most labels
    // before any letter is compared.
    for (const Charset& charset : kCharsets) {
        for (std::string_view known : charset.labels) {
            if (known.size() != label.size())
                continue;
            bool same = true;
            // The loop stops at the first differing byte, because `same` turns false.
            for (std::size_t i = 0; i < known.size() && same; ++i)
                same = lower(label[i]) == known[i];
            if (same)
                return &charset;
        }
    }
    // An unknown label gives nullptr.
    return nullptr;
}

// Pointer difference from the table's start, meaningful only for a reference into kCharsets such
// as charsetForLabel or charsets() hands out; the 40 positions fit in a uint8_t.
std::uint8_t charsetIndex(const Charset& charset)
{
    return static_cast<std::uint8_t>(&charset - kCharsets);
}

}  // namespace quarrow

/*
 * Compares the strings finders with runs computed here from all the bytes at once, then checks
 * that each run survives being written and read back. stringsDisagreement takes StringsOptions,
 * read size and chunk from the first seven bytes. It builds the expected records with
 * stringsByDefinition and runs scanStrings once per loop path over a ChunkedSource, then once over
 * a string_view; StringsKept collects each run's results as FoundRecords. Each expected record
 * other than UTF-8 is then written with appendCsvRecord and appendJsonRecord, and the strict
 * parsers below must return the same record. The first mismatch becomes the returned message, and
 * an empty string means every check passed.
 */
#pragma once
// Runs every strings path this processor supports on the same bytes and
// settings and reports the first way one differs from the runs the plain
// definition gives; then writes each string as a CSV and a JSON record and
// parses it back. The settings come from the input's first bytes, so a fuzzer
// explores them together with the data.

#include "checks/scan_agreement.h"
#include "strings/string_records.h"
#include "strings/strings_scan.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarrow::fuzz {

// One found string as a plain value, so that whole result lists can be compared with the defaulted
// ==. The definition and both parsers leave continues false, and they set afterCutSequence only
// for UTF-8 runs.
struct FoundRecord {
    std::uint64_t offset = 0;
    StringEncoding encoding = StringEncoding::Single;
    std::string text;
    bool continues = false;
    bool afterCutSequence = false;
    bool operator==(const FoundRecord&) const = default;
};

// Copies each FoundString into an owned FoundRecord, so the kept text stays valid after the
// scanner reuses its buffer.
class StringsKept : public StringSink {
public:
    explicit StringsKept(std::vector<FoundRecord>& kept) : kept_(kept) {}
    void found(const FoundString& s) override
    {
        kept_.push_back({s.offset, s.encoding, std::string(s.text), s.continues, s.afterCutSequence});
    }

private:
    std::vector<FoundRecord>& kept_;
};

// The runs by their definition, from all the bytes at once: maximal runs of
// characters per encoding and alignment, at least minLength long, in order
// of offset, then s, l, b.
inline std::vector<FoundRecord> stringsByDefinition(const std::uint8_t* d, std::size_t size,
                                                    const StringsOptions& o)
{
    // Which byte values count as characters. printable means tab or 32..126; otherwise the
    // CharFilter built from the symbol set decides. allWhitespace then adds \n, \v, \f and \r in
    // either case.
    std::array<bool, 256> accepted{};
    const CharFilter filter(o.symbols);
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<std::uint8_t>(b);
        accepted[c] = o.printable ? (c == '\t' || (c >= 32 && c <= 126)) : filter.accepts(c);
        if (o.allWhitespace && (c == '\n' || c == '\v' || c == '\f' || c == '\r'))
            accepted[c] = true;
    }
    // A minimum of 0 or less is taken as 1, so an empty run is never reported.
    const std::size_t minLength = o.minLength < 1 ? 1 : static_cast<std::size_t>(o.minLength);
    // rank breaks offset ties in the order the header gives: 0 for single-byte, 8-bit and UTF-8,
    // then 1 l, 2 b, 3 L, 4 B.
    struct Ranked {
        FoundRecord record;
        int rank;
    };
    std::vector<Ranked> all;
    // width 1: bytes; width 2: units at p and p + 1, character at p + low.
    const auto collect = [&](StringEncoding encoding, int rank, std::size_t width, std::size_t first,
                             auto isChar, auto charAt) {
        std::string text;
        std::size_t start = 0;
        // The loop also runs at the first unit that does not fit, so a run that reaches the end of
        // the data is closed and pushed before the break.
        for (std::size_t p = first;; p += width) {
            const bool inside = p + width <= size && isChar(p);
            if (inside) {
                if (text.empty())
                    start = p;
                text.push_back(static_cast<char>(charAt(p)));
                continue;
            }
            // Runs shorter than minLength are dropped without a trace. With minLength 3,
            // "ab\x01cde" gives only "cde" at offset 3.
            if (text.size() >= minLength)
                all.push_back({{start, encoding, text, false}, rank});
            text.clear();
            if (p + width > size)
                break;
        }
    };
    const bool singleBytes = o.single || o.eightBit;
    // The -U form applies only when single-byte runs are asked for; otherwise utf8 has no effect
    // here.
    if (singleBytes && o.utf8 != StringsOptions::Utf8Sequences::Off) {
        // GNU's -U: a lead byte of 0xc0 or more and its continuation bytes
        // are one character; a broken one is none, and the byte that broke
        // it is examined afresh.
        std::string text;
        // characters counts code points, not bytes, so minLength is measured in characters for
        // UTF-8 runs.
        std::size_t start = 0, characters = 0;
        std::optional<std::size_t> cutAt;
        bool marked = false;
        // Ends the current run. Only when that run is reported does a broken sequence's position
        // become cutAt, and the next run starting exactly there is marked afterCutSequence.
        const auto close = [&](std::optional<std::size_t> brokenAt) {
            const bool reported = characters >= minLength;
            if (reported)
                all.push_back({{start, StringEncoding::Utf8, text, false, marked}, 0});
            text.clear();
            characters = 0;
            if (reported && brokenAt)
                cutAt = brokenAt;
        };
        for (std::size_t p = 0; p < size;) {
            const std::uint8_t c = d[p];
            std::size_t length = 0;
            std::optional<std::size_t> brokenAt;
            if (c < 0x80 && accepted[c]) {
                length = 1;
            } else if (c >= 0xc0) {
                // A lead byte of 0xc0..0xdf needs 2 bytes, 0xe0..0xef needs 3, and 0xf0 or more
                // needs 4; k then counts the continuation bytes that follow.
                const std::size_t need = c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
                std::size_t k = 1;
                while (k < need && p + k < size && (d[p + k] & 0xc0) == 0x80)
                    ++k;
                // A complete sequence joins the run only in Text mode; in Breaks mode it ends the
                // run and is skipped whole. An incomplete one that stops before the end records
                // the byte that broke it.
                if (k == need)
                    length = o.utf8 == StringsOptions::Utf8Sequences::Text ? need : 0;
                else if (p + k < size)
                    brokenAt = p + k;
                if (length == 0) {
                    close(brokenAt);
                    // An incomplete sequence advances just one byte, so its continuation bytes and
                    // the breaking byte are each examined on their own. Example with minLength 2
                    // and "ab\xe2\x82X": "ab" is reported, cutAt becomes 4, \x82 is skipped, and
                    // the run "X" at 4 is marked.
                    p += k == need ? need : 1;
                    continue;
                }
            }
            if (length == 0) {
                close(std::nullopt);
                ++p;
                continue;
            }
            if (characters == 0) {
                start = p;
                // marked is set only when the run begins exactly at the byte that broke the
                // previous reported run.
                marked = cutAt && *cutAt == p;
            }
            text.append(reinterpret_cast<const char*>(d + p), length);
            ++characters;
            p += length;
        }
        close(std::nullopt);
    } else if (singleBytes) {
        collect(o.eightBit ? StringEncoding::Eight : StringEncoding::Single, 0, 1, 0,
                [&](std::size_t p) { return o.eightBit ? (accepted[d[p]] || d[p] >= 128) : accepted[d[p]]; },
                [&](std::size_t p) { return d[p]; });
        // This filter runs before any UTF-16 or UTF-32 runs are collected, so it only removes
        // single-byte and 8-bit records. Which piece length applies depends on whether any wider
        // encoding is also on.
        if (!o.runsHolding.empty()) {
            // Left out: runs without one of those bytes, short of a piece.
            const bool several = o.utf16le || o.utf16be || o.utf32le || o.utf32be;
            const std::size_t pieceLength = several ? kMergedPieceLength : kStringPieceLength;
            std::erase_if(all, [&](const Ranked& r) {
                return r.record.text.size() < pieceLength &&
                       r.record.text.find_first_of(o.runsHolding) == std::string::npos;
            });
        }
    }
    // Both byte parities are walked, so UTF-16 runs starting at odd offsets are found too. The
    // same encoding never gives two runs at one offset because runs of one alignment do not
    // overlap.
    for (std::size_t parity : {0, 1}) {
        if (o.utf16le)
            collect(StringEncoding::Utf16Le, 1, 2, parity,
                    [&](std::size_t p) { return accepted[d[p]] && d[p + 1] == 0; },
                    [&](std::size_t p) { return d[p]; });
        if (o.utf16be)
            collect(StringEncoding::Utf16Be, 2, 2, parity,
                    [&](std::size_t p) { return d[p] == 0 && accepted[d[p + 1]]; },
                    [&](std::size_t p) { return d[p + 1]; });
    }
    // Assembles the 32-bit unit at p, least significant byte first or, with big, most significant
    // first. Only units below 256 whose value is an accepted byte are characters.
    const auto unit32 = [&](std::size_t p, bool big) {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= std::uint32_t{d[p + static_cast<std::size_t>(k)]} << (8 * (big ? 3 - k : k));
        return v;
    };
    for (std::size_t alignment = 0; alignment < 4; ++alignment) {
        if (o.utf32le)
            collect(StringEncoding::Utf32Le, 3, 4, alignment,
                    [&](std::size_t p) { return unit32(p, false) < 256 && accepted[unit32(p, false)]; },
                    [&](std::size_t p) { return d[p]; });
        if (o.utf32be)
            collect(StringEncoding::Utf32Be, 4, 4, alignment,
                    [&](std::size_t p) { return unit32(p, true) < 256 && accepted[unit32(p, true)]; },
                    [&](std::size_t p) { return d[p + 3]; });
    }
    // A stable sort by offset then rank, so runs of different encodings at the same offset keep a
    // fixed order matching what the finders emit.
    std::stable_sort(all.begin(), all.end(), [](const Ranked& a, const Ranked& b) {
        return a.record.offset != b.record.offset ? a.record.offset < b.record.offset : a.rank < b.rank;
    });
    std::vector<FoundRecord> out;
    for (Ranked& r : all)
        out.push_back(std::move(r.record));
    return out;
}

// Reads back one CSV record as appendCsvRecord writes it (RFC 4180 quoting).
inline std::optional<FoundRecord> parseCsvRecord(std::string_view line)
{
    FoundRecord r;
    std::vector<std::string> fields;
    std::size_t i = 0;
    // The <= lets an empty line or a trailing empty field be read as one empty field before the
    // "\r\n" check.
    while (i <= line.size()) {
        std::string field;
        // Quoted fields end at a lone quote, and a doubled quote stands for one quote character. A
        // line ending inside quotes is rejected.
        if (i < line.size() && line[i] == '"') {
            for (++i;; ++i) {
                if (i >= line.size())
                    return std::nullopt;
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i];
            }
        } else {
            while (i < line.size() && line[i] != ',' && line[i] != '\r')
                field += line[i++];
        }
        fields.push_back(field);
        if (i < line.size() && line[i] == ',') {
            ++i;
            continue;
        }
        // After the last field only "\r\n" may remain, so stray bytes, a bare \n or a missing line
        // end all reject.
        if (line.substr(i) != "\r\n")
            return std::nullopt;
        break;
    }
    // Fields are offset, encoding letter, length and text. The length must equal the text's size
    // written in decimal, so "5,s,3,abc\r\n" reads back while "5,s,4,abc\r\n" does not.
    if (fields.size() != 4 || fields[1].size() != 1 || std::to_string(fields[3].size()) != fields[2])
        return std::nullopt;
    r.offset = std::stoull(fields[0]);
    r.encoding = static_cast<StringEncoding>(fields[1][0]);
    r.text = fields[3];
    return r;
}

// Reads back one JSON Lines object of numbers and strings (every JSON string
// escape understood, \u escapes up to 0xff as single bytes).
inline std::optional<FoundRecord> parseJsonRecord(std::string_view line)
{
    std::size_t i = 0;
    // Reads one JSON string starting at i and leaves i after its closing quote. Any failure
    // returns nullopt and the whole record is rejected.
    const auto parseString = [&]() -> std::optional<std::string> {
        if (i >= line.size() || line[i] != '"')
            return std::nullopt;
        std::string s;
        for (++i; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') {
                ++i;
                return s;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return std::nullopt;  // raw control characters are not allowed
            if (c != '\\') {
                s += c;
                continue;
            }
            if (++i >= line.size())
                return std::nullopt;
            switch (line[i]) {
            case '"': s += '"'; break;
            case '\\': s += '\\'; break;
            case '/': s += '/'; break;
            case 'b': s += '\b'; break;
            case 'f': s += '\f'; break;
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'u': {
                // There must be four characters after the u and at least one more after them.
                // Codes above 0xff reject, because the writer only escapes single bytes.
                if (i + 4 >= line.size())
                    return std::nullopt;
                const unsigned long code = std::stoul(std::string(line.substr(i + 1, 4)), nullptr, 16);
                if (code > 0xff)
                    return std::nullopt;
                s += static_cast<char>(code);
                i += 4;
                break;
            }
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    };
    FoundRecord r;
    std::optional<std::uint64_t> length;
    // No whitespace is allowed anywhere; keys may come in any order, and a repeated key keeps its
    // last value.
    if (line.empty() || line[i++] != '{')
        return std::nullopt;
    // Only the keys offset and length with digit values, and encoding (one character) and text
    // with string values, are accepted; any other key rejects.
    while (i < line.size()) {
        const auto key = parseString();
        if (!key || i >= line.size() || line[i++] != ':')
            return std::nullopt;
        if (i < line.size() && line[i] == '"') {
            const auto value = parseString();
            if (!value)
                return std::nullopt;
            if (*key == "encoding" && value->size() == 1)
                r.encoding = static_cast<StringEncoding>((*value)[0]);
            else if (*key == "text")
                r.text = *value;
            else
                return std::nullopt;
        } else {
            std::uint64_t n = 0;
            const std::size_t begin = i;
            while (i < line.size() && line[i] >= '0' && line[i] <= '9')
                n = n * 10 + static_cast<std::uint64_t>(line[i++] - '0');
            if (i == begin)
                return std::nullopt;
            if (*key == "offset")
                r.offset = n;
            else if (*key == "length")
                length = n;
            else
                return std::nullopt;
        }
        if (i < line.size() && line[i] == ',') {
            ++i;
            continue;
        }
        // The object must end with "}\n" right after a value, and it must carry a length equal to
        // the decoded text's size.
        if (line.substr(i) != "}\n" || !length || *length != r.text.size())
            return std::nullopt;
        return r;
    }
    return std::nullopt;
}

// Bytes 0 to 6 of the input hold the settings; the rest is scanned.
inline constexpr std::size_t kStringsSettingsBytes = 7;

inline StringsOptions stringsOptionsFrom(const std::uint8_t* d)
{
    StringsOptions o;
    // Mostly small minimums, now and then 0 (taken as 1) and a long one.
    o.minLength = d[0] == 0xff ? 0 : d[0] >= 0xf0 ? 40 : 1 + d[0] % 9;
    // The value is 1..7, so at least one of single, utf16le and utf16be is set; 0x85 gives 1 + 133
    // % 7 = 1, which is single only, with printable set by its top bit.
    const int encodings = 1 + d[1] % 7;
    o.single = encodings & 1;
    o.utf16le = encodings & 2;
    o.utf16be = encodings & 4;
    o.printable = d[1] & 0x80;
    o.symbols = SymbolSet(static_cast<unsigned long long>(d[2]) | static_cast<unsigned long long>(d[3]) << 8 |
                          static_cast<unsigned long long>(d[4]) << 16 | static_cast<unsigned long long>(d[5]) << 24);
    o.allWhitespace = d[6] & 0x40;
    // Now and then only the single-byte runs holding a dot or one other
    // byte, as the finders ask for.
    if ((d[2] & 0x30) == 0x30)
        o.runsHolding = {'.', static_cast<char>(d[2] & 0x7f)};
    // Byte 2's bits 4 and 5 turn on runsHolding; since both bits are set, the other byte always
    // lies in 0x30..0x3f or 0x70..0x7f.
    if (d[6] & 0x80) {
        // GNU strings' other forms: 8-bit bytes, -U runs (with the UTF-16
        // ones, as -e all gives), or the 32-bit runs.
        o.eightBit = o.single && (d[2] & 1);
        // Only single-byte runs can become 8-bit runs, and then they replace single. d[3] % 4
        // picks nothing, the -U Text form, the -U Breaks form, or UTF-32 in place of whichever
        // UTF-16 orders were on.
        o.single = o.single && !o.eightBit;
        const int kind = d[3] % 4;
        if (kind == 1 || kind == 2)
            o.utf8 = kind == 1 ? StringsOptions::Utf8Sequences::Text : StringsOptions::Utf8Sequences::Breaks;
        if (kind == 3) {
            o.utf32le = o.utf16le;
            o.utf32be = o.utf16be;
            o.utf16le = o.utf16be = false;
        }
    }
    return o;
}

inline std::vector<FoundRecord> runStrings(const std::uint8_t* data, std::size_t size, const StringsOptions& o,
                                           ScanPath path, std::size_t readSize, std::size_t chunk)
{
    std::vector<FoundRecord> kept;
    StringsKept sink(kept);
    ChunkedSource source(data, size, chunk);
    ScanOptions tuning;
    tuning.path = path;
    tuning.readSize = readSize;
    scanStrings(source, o, sink, tuning);
    return kept;
}

// Empty when every path finds the defined runs and every record reads back.
inline std::string stringsDisagreement(const std::uint8_t* data, std::size_t size)
{
    if (size < kStringsSettingsBytes)
        return {};
    const StringsOptions o = stringsOptionsFrom(data);
    static constexpr std::size_t kReadSizes[] = {1, 2, 63, 64, 65, 1000, 4096, 256 * 1024};
    static constexpr std::size_t kChunks[] = {SIZE_MAX, 1, 3, 64, 100, 1000, 7, 4097};
    // Byte 6 is shared: bits 0..2 pick the read size, bits 3..5 the chunk, bit 6 allWhitespace and
    // bit 7 the other forms.
    const std::size_t readSize = kReadSizes[data[6] & 7];
    const std::size_t chunk = kChunks[(data[6] >> 3) & 7];
    data += kStringsSettingsBytes;
    size -= kStringsSettingsBytes;

    // Lists every setting in each failure message so that a disagreement can be reproduced from
    // the message alone.
    const std::string setting = " (min " + std::to_string(o.minLength) + ", holding '" + o.runsHolding + "', s" +
                                std::to_string(o.single) +
                                " S" + std::to_string(o.eightBit) + " U" + std::to_string(static_cast<int>(o.utf8)) +
                                " l" + std::to_string(o.utf16le) + " b" + std::to_string(o.utf16be) + " L" +
                                std::to_string(o.utf32le) + " B" + std::to_string(o.utf32be) +
                                ", read size " + std::to_string(readSize) + ")";
    const std::vector<FoundRecord> expected = stringsByDefinition(data, size, o);
    // Each loop path reads through short chunked reads, so runs split across reads must be
    // rejoined exactly as the definition gives them.
    for (ScanPath path : stringsLoopPaths()) {
        if (runStrings(data, size, o, path, readSize, chunk) != expected)
            return std::string(scanPathName(path)) + " differs from the defined runs" + setting;
    }
    // The string_view overload scans the bytes in place, with tuning leaving path at its default,
    // and must match the definition as well.
    std::vector<FoundRecord> fromMemory;
    StringsKept memorySink(fromMemory);
    ScanOptions tuning;
    tuning.readSize = readSize;
    scanStrings(std::string_view(reinterpret_cast<const char*>(data), size), o, memorySink, tuning);
    if (fromMemory != expected)
        return "the scan from memory differs from the defined runs" + setting;

    for (const FoundRecord& r : expected) {
        if (r.encoding == StringEncoding::Utf8)
            continue;  // its JSON text is the characters, not the bytes as found
        // Records are rebuilt with continues false and no cut flag, matching what both parsers
        // return for non-UTF-8 records.
        const FoundString found{r.offset, r.encoding, r.text, false};
        std::string csv;
        appendCsvRecord(csv, found);
        if (parseCsvRecord(csv) != r)
            return "CSV record does not read back: " + csv;
        std::string json;
        appendJsonRecord(json, found);
        if (parseJsonRecord(json) != r)
            return "JSON record does not read back: " + json;
    }
    return {};
}

}  // namespace quarrow::fuzz

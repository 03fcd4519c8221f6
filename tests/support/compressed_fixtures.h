#pragma once
// Small compressed files made on the spot with zlib: zip archives shaped like
// DOCX and ODT, gzip members, PDF-like FlateDecode streams, a PNG with a zTXt
// chunk, and a zip bomb handed out as a stream so it never sits in memory.

#include "io/byte_source.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarrow::testing {

// Deflates `data`; windowBits picks raw deflate (-15), zlib (15) or gzip (31).
inline std::string deflateBytes(std::string_view data, int windowBits, int level = Z_DEFAULT_COMPRESSION)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

inline std::string zlibStream(std::string_view data) { return deflateBytes(data, 15); }
inline std::string gzipMember(std::string_view data) { return deflateBytes(data, 31); }

inline void putLe16(std::string& out, unsigned v)
{
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}

inline void putLe32(std::string& out, std::uint32_t v)
{
    putLe16(out, v & 0xffff);
    putLe16(out, v >> 16);
}

struct ZipMember {
    std::string name;
    std::string data;
    bool deflated = true;
};

// A zip archive with local headers, data and a central directory.
inline std::string zipArchive(const std::vector<ZipMember>& members)
{
    std::string out;
    std::string central;
    for (const ZipMember& m : members) {
        const std::string stored = m.deflated ? deflateBytes(m.data, -15) : m.data;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
        const auto offset = static_cast<std::uint32_t>(out.size());
        auto header = [&](std::string& h, bool isCentral) {
            h += isCentral ? std::string("PK\1\2", 4) : std::string("PK\3\4", 4);
            if (isCentral)
                putLe16(h, 20);
            putLe16(h, 20);                    // version needed
            putLe16(h, 0);                     // flags
            putLe16(h, m.deflated ? 8 : 0);    // method
            putLe16(h, 0);                     // time
            putLe16(h, 0x21);                  // date
            putLe32(h, crc);
            putLe32(h, static_cast<std::uint32_t>(stored.size()));
            putLe32(h, static_cast<std::uint32_t>(m.data.size()));
            putLe16(h, static_cast<unsigned>(m.name.size()));
            putLe16(h, 0);  // extra
            if (isCentral) {
                putLe16(h, 0);  // comment
                putLe16(h, 0);  // disk
                putLe16(h, 0);  // internal attributes
                putLe32(h, 0);  // external attributes
                putLe32(h, offset);
            }
            h += m.name;
        };
        header(out, false);
        out += stored;
        header(central, true);
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    out += std::string("PK\5\6", 4);
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, static_cast<unsigned>(members.size()));
    putLe16(out, static_cast<unsigned>(members.size()));
    putLe32(out, static_cast<std::uint32_t>(central.size()));
    putLe32(out, centralOffset);
    putLe16(out, 0);
    return out;
}

inline std::string randomBytes(std::size_t n, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(rng());
    return out;
}

// The DOCX-like archive: the text sits in word/document.xml between tags.
inline std::string docxLike(const std::vector<std::string>& sentences)
{
    std::string xml = "<?xml version=\"1.0\"?><w:document><w:body>";
    for (const std::string& s : sentences)
        xml += "<w:p><w:r><w:t>" + s + "</w:t></w:r></w:p>";
    xml += "</w:body></w:document>";
    return zipArchive({{"[Content_Types].xml", "<Types><Default Extension=\"xml\"/></Types>"},
                       {"word/document.xml", xml},
                       {"docProps/thumbnail.jpeg", randomBytes(3000, 11)}});
}

// The ODT-like archive: a stored mimetype first, then content.xml.
inline std::string odtLike(const std::vector<std::string>& sentences)
{
    std::string xml = "<office:document-content><office:body><office:text>";
    for (const std::string& s : sentences)
        xml += "<text:p text:style-name=\"P1\">" + s + "</text:p>";
    xml += "</office:text></office:body></office:document-content>";
    return zipArchive({{"mimetype", "application/vnd.oasis.opendocument.text", false},
                       {"content.xml", xml},
                       {"styles.xml", "<office:document-styles/>"}});
}

// A PDF-like file: plain text, a FlateDecode stream, binary noise, another.
inline std::string pdfLike(const std::string& first, const std::string& between, const std::string& second)
{
    std::string out = "%PDF-1.7\n1 0 obj\n<< /Length 99 /Filter /FlateDecode >>\nstream\n";
    out += zlibStream("BT /F1 12 Tf 72 712 Td (" + first + ") Tj ET");
    out += "\nendstream\nendobj\n" + between + "\n" + randomBytes(5000, 5);
    out += "\n2 0 obj\n<< /Filter /FlateDecode >>\nstream\n";
    out += zlibStream("BT /F1 12 Tf 72 690 Td (" + second + ") Tj ET");
    out += "\nendstream\nendobj\n%%EOF\n";
    return out;
}

inline std::string pngChunk(std::string_view type, std::string_view data)
{
    std::string out;
    const auto length = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((length >> shift) & 0xff));
    std::string body = std::string(type) + std::string(data);
    out += body;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((crc >> shift) & 0xff));
    return out;
}

// A PNG whose zTXt chunk holds `text` compressed.
inline std::string pngWithZtxt(const std::string& text)
{
    std::string out = "\x89PNG\r\n\x1a\n";
    out += pngChunk("IHDR", std::string("\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0", 13));
    out += pngChunk("zTXt", std::string("Comment\0\0", 9) + zlibStream(text));
    out += pngChunk("IDAT", zlibStream(randomBytes(16 * 49, 3)));
    out += pngChunk("IEND", "");
    return out;
}

// A gzip member of `totalZeros` zero bytes, generated as it is read: one
// deflated MiB of zeros, flushed to a byte boundary, repeated. Ten GB of
// zeros come from about ten MB of input.
class ZeroBombSource : public ByteSource {
public:
    explicit ZeroBombSource(std::uint64_t totalZeros)
    {
        z_stream z{};
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        const std::string zeros(kBlock, '\0');
        std::string out(kBlock, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(zeros.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FULL_FLUSH);
        out.resize(out.size() - z.avail_out);
        deflateEnd(&z);
        // After a full flush the deflater starts afresh, so the same block
        // of zeros always deflates to the same bytes.
        block_ = std::move(out);
        repeats_ = totalZeros / kBlock;
        head_ = std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);
        tail_ = std::string("\x03\0", 2) + std::string(8, '\0');  // final empty block, crc, size
        total_ = head_.size() + repeats_ * block_.size() + tail_.size();
    }

    std::size_t read(char* buffer, std::size_t capacity) override
    {
        std::size_t n = 0;
        while (n < capacity && position_ < total_) {
            const std::string* part;
            std::uint64_t partStart;
            if (position_ < head_.size()) {
                part = &head_;
                partStart = 0;
            } else if (position_ < head_.size() + repeats_ * block_.size()) {
                part = &block_;
                partStart = head_.size() + (position_ - head_.size()) / block_.size() * block_.size();
            } else {
                part = &tail_;
                partStart = head_.size() + repeats_ * block_.size();
            }
            const auto within = static_cast<std::size_t>(position_ - partStart);
            const std::size_t take = std::min(capacity - n, part->size() - within);
            std::memcpy(buffer + n, part->data() + within, take);
            n += take;
            position_ += take;
        }
        return n;
    }

    std::optional<std::uint64_t> size() const override { return total_; }

private:
    static constexpr std::size_t kBlock = 1024 * 1024;
    std::string head_;
    std::string block_;
    std::string tail_;
    std::uint64_t repeats_ = 0;
    std::uint64_t total_ = 0;
    std::uint64_t position_ = 0;
};

}  // namespace quarrow::testing

/*
 * Decodes base64 in either alphabet and judges what it decodes to: whether it reads as text, or
 * begins with a known file signature. decodeBase64 reads each character through a 256-entry table
 * built at compile time for its alphabet, and emits a byte whenever eight bits are held.
 * looksLikeText checks ASCII bytes directly and hands each byte from 0x80 up to utf8Length, which
 * checks the whole sequence. fileMagicName tests a DER length form before the signature list. The
 * three share no state.
 */
#include "find/base64_text.h"

#include "find/char_classes.h"

#include <array>
#include <cstdint>

namespace quarrow {
namespace {

// The value -1 marks a character outside the alphabet, which decodeBase64 rejects.
constexpr std::array<std::int8_t, 256> makeTable(char plus, char slash)
{
    std::array<std::int8_t, 256> table{};
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 26; ++i) {
        table[static_cast<std::size_t>('A' + i)] = static_cast<std::int8_t>(i);
        table[static_cast<std::size_t>('a' + i)] = static_cast<std::int8_t>(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        table[static_cast<std::size_t>('0' + i)] = static_cast<std::int8_t>(52 + i);
    table[static_cast<unsigned char>(plus)] = 62;
    table[static_cast<unsigned char>(slash)] = 63;
    return table;
}

constexpr auto kStandard = makeTable('+', '/');
constexpr auto kUrl = makeTable('-', '_');

// The length of a UTF-8 character starting with `lead` that is not a control
// character, checked against the bytes that follow; 0 when malformed.
std::size_t utf8Length(std::string_view bytes, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    // Leads 0xc0 and 0xc1 are left out because they could only encode a two-byte character in
    // overlong form; leads above 0xf4 would pass U+10FFFF.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xc0u) != 0x80u)
            return 0;
        code = (code << 6) | (next & 0x3fu);
    }
    // The lead range already rules out two-byte overlong forms. For example, e0 80 80 builds code
    // 0, below 0x800, and is rejected.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    // Code points 0x80 to 0x9f are the C1 controls, refused like the ASCII ones.
    if (overlong || surrogate || code > 0x10ffff || (code >= 0x80 && code < 0xa0))
        return 0;
    return length;
}

struct Magic {
    std::string_view signature;
    std::string_view name;
};

// Formats a blob in a program or a document is likely to hold. A signature
// of printable characters only would make text look like a file, so each
// has a byte outside them or is long enough not to happen by chance.
constexpr Magic kMagics[] = {
    {"\x89PNG\r\n\x1a\n", "png"},
    {"\xff\xd8\xff", "jpeg"},
    {"GIF87a", "gif"},
    {"GIF89a", "gif"},
    {"%PDF-", "pdf"},
    {"PK\x03\x04", "zip"},
    {"\x1f\x8b\x08", "gzip"},
    {"\xfd" "7zXZ\x00", "xz"},
    {"\x28\xb5\x2f\xfd", "zstd"},
    {"BZh", "bzip2"},
    {"7z\xbc\xaf\x27\x1c", "7z"},
    {"\x7f" "ELF", "elf"},
    {"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", "ole"},
    {"\xca\xfe\xba\xbe", "java-class"},
    {std::string_view("\x00" "asm", 4), "wasm"},
    {"SQLite format 3", "sqlite"},
    {"OggS", "ogg"},
    {"ID3", "mp3"},
    {"wOFF", "woff"},
    {"wOF2", "woff2"},
};

}  // namespace

bool decodeBase64(std::string_view text, Base64Alphabet alphabet, std::string& out)
{
    const auto& table = alphabet == Base64Alphabet::Standard ? kStandard : kUrl;
    std::size_t padding = 0;
    // The loop stops after three '='. A fourth '=' stays in the text and fails the table lookup,
    // and three make padding > 2, so both are rejected.
    while (!text.empty() && text.back() == '=' && padding < 3) {
        text.remove_suffix(1);
        ++padding;
    }
    // One character past a multiple of four holds only six bits, too few for a byte. With padding,
    // "QQ==" passes because 2 + 2 = 4.
    if (padding > 2 || text.size() % 4 == 1 || (padding != 0 && (text.size() + padding) % 4 != 0))
        return false;
    out.clear();
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        const int value = table[static_cast<unsigned char>(c)];
        if (value < 0)
            return false;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        held += 6;
        // For "TWE=", T (19) leaves 6 bits held, W (22) makes 12 and emits one byte, keeping 4,
        // and E (4) makes 10 and emits a second. The last 2 bits are dropped. The bits shifted out
        // of the 32-bit value are never read.
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xffu);
        }
    }
    return true;
}

bool looksLikeText(std::string_view bytes)
{
    bool letter = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const char c = bytes[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            // Every C0 control except tab, LF and CR is refused, and so is DEL.
            if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7f)
                return false;
            letter = letter || detail::isAlpha(c);
            ++i;
            continue;
        }
        const std::size_t length = utf8Length(bytes, i);
        if (length == 0)
            return false;
        // Any well-formed non-ASCII character counts as a letter.
        letter = true;
        i += length;
    }
    // Empty input has no letter, so it is not text.
    return letter;
}

std::string_view fileMagicName(std::string_view bytes)
{
    // A DER structure (a certificate or key without its PEM lines): a
    // sequence whose two-byte length is exactly what follows.
    if (bytes.size() >= 4 && bytes[0] == '\x30' && bytes[1] == '\x82') {
        // The length is big-endian in bytes 2 and 3. For example, 30 82 01 0a needs exactly 266
        // more bytes, 270 in all.
        const std::size_t length = static_cast<std::size_t>(static_cast<unsigned char>(bytes[2])) << 8 |
                                   static_cast<unsigned char>(bytes[3]);
        if (length + 4 == bytes.size())
            return "der";
    }
    // The first signature in table order wins, and both GIF signatures give "gif".
    for (const Magic& magic : kMagics) {
        if (bytes.starts_with(magic.signature))
            return magic.name;
    }
    return {};
}

}  // namespace quarrow

/*
 * Formats found strings as CSV records or JSON Lines objects. Both record forms write offset,
 * encoding, character count and text. After that they add the script if asked, the origin fields
 * when the string has an origin, and the place fields when it has a place, in the order csvHeader
 * names them. CSV always quotes text and doubles quotes; JSON escapes by byte, or keeps
 * well-formed UTF-8 for UTF-8 and charset runs. StringRecordWriter writes the CSV header once and
 * reuses one buffer for each record.
 */
#include "strings/string_records.h"

#include <cstdio>

namespace quarrow {
namespace {

// Always quoted, so commas, CR and LF inside the text need nothing more; a"b becomes "a""b".
void appendCsvField(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// With quoted false only the escaped characters are written, so appendJsonUtf8 can escape single
// bytes inside its own quotes.
void appendJsonString(std::string& out, std::string_view text, bool quoted = true)
{
    if (quoted)
        out += '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (byte < 0x20 || byte >= 0x7f) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    if (quoted)
        out += '"';
}

// The length of the well-formed UTF-8 sequence at text[i] (1 to 4), or 0.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    // Leads 0xc0, 0xc1 and 0xf5 up give 0, as does a sequence that would run past the text's end.
    const std::size_t length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
                               : lead >= 0xf0 && lead <= 0xf4                                   ? 4
                                                                                               : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80)
            return 0;
    }
    // No overlong forms, surrogates or values past U+10FFFF.
    const unsigned char second = byte(i + 1);
    // For example, E0 80 80 (overlong), ED A0 80 (surrogate) and F4 90 80 80 (past U+10FFFF) all
    // give 0.
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) || (lead == 0xf0 && second < 0x90) ||
        (lead == 0xf4 && second >= 0x90))
        return 0;
    return length;
}

// A JSON string from UTF-8 text: characters as they are, controls escaped,
// and each byte of a sequence that is not well-formed UTF-8 as U+FFFD.
void appendJsonUtf8(std::string& out, std::string_view text)
{
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (length == 1) {
            appendJsonString(out, text.substr(i, 1), false);
            ++i;
            continue;
        }
        // C1 controls (U+0080 to U+009F) are escaped like the C0 ones.
        if (byte == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
            out += escaped;
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    out += '"';
}

}  // namespace

std::string csvHeader(RecordFields fields)
{
    // The base header without its CR LF comes first, then the optional columns in the order
    // appendCsvRecord writes them.
    std::string header(kCsvHeader.substr(0, kCsvHeader.size() - 2));  // before the CR LF
    if (fields.script)
        header += ",script";
    if (fields.origins)
        header += ",inflated_offset,container";
    if (fields.places)
        header += kCsvPlaceFields;
    header += "\r\n";
    return header;
}

void appendCsvRecord(std::string& out, const FoundString& string, bool withScript)
{
    out += std::to_string(string.offset);
    out += ',';
    out += encodingLabel(string);
    out += ',';
    out += std::to_string(characterCount(string));
    out += ',';
    appendCsvField(out, string.text);
    if (withScript) {
        out += ',';
        out += scriptName(mainScript(string));
    }
    // inflated_offset stays empty for the file's own bytes; the container name is written
    // unquoted.
    if (const auto& origin = string.origin) {
        out += ',';
        if (origin->inStream())
            out += std::to_string(origin->decodedOffset);
        out += ',';
        out += origin->containerName();
    }
    if (string.place)
        appendCsvPlace(out, *string.place);
    out += "\r\n";
}

void appendJsonRecord(std::string& out, const FoundString& string, bool withScript)
{
    out += "{\"offset\":";
    out += std::to_string(string.offset);
    out += ",\"encoding\":\"";
    out += encodingLabel(string);
    out += "\",\"length\":";
    out += std::to_string(characterCount(string));
    out += ",\"text\":";
    // Only UTF-8 and charset runs keep multi-byte text; other encodings escape each byte from 0x7f
    // up.
    if (string.encoding == StringEncoding::Utf8 || string.encoding == StringEncoding::Charset)
        appendJsonUtf8(out, string.text);
    else
        appendJsonString(out, string.text);
    if (withScript) {
        out += ",\"script\":\"";
        out += scriptName(mainScript(string));
        out += '"';
    }
    if (const auto& origin = string.origin) {
        out += ",\"inflated_offset\":";
        out += origin->inStream() ? std::to_string(origin->decodedOffset) : std::string("null");
        out += ",\"container\":\"";
        out += origin->containerName();
        out += '"';
    }
    if (string.place)
        appendJsonPlace(out, *string.place);
    out += "}\n";
}

void appendCsvPlace(std::string& out, const FilePlace& place)
{
    out += ',';
    // Without a volume, the single comma leaves volume and volume_start both empty, so there are
    // still five place fields.
    if (place.volume) {
        out += std::to_string(*place.volume);
        out += ',';
        out += std::to_string(place.volumeStart);
    } else {
        out += ',';
    }
    out += ',';
    if (!place.path.empty())
        appendCsvField(out, place.path);
    out += ',';
    if (!place.path.empty())
        out += std::to_string(place.fileOffset);
    out += ',';
    // fs_state is always named here, while the JSON form writes null for Unknown.
    out += fsStateName(place.state);
}

void appendJsonPlace(std::string& out, const FilePlace& place)
{
    out += ",\"volume\":";
    out += place.volume ? std::to_string(*place.volume) : std::string("null");
    out += ",\"volume_start\":";
    out += place.volume ? std::to_string(place.volumeStart) : std::string("null");
    out += ",\"fs_path\":";
    if (place.path.empty())
        out += "null";
    else
        appendJsonString(out, place.path);
    out += ",\"fs_offset\":";
    // fs_offset is given only when there is a path.
    out += place.path.empty() ? std::string("null") : std::to_string(place.fileOffset);
    out += ",\"fs_state\":";
    if (place.state == FsState::Unknown) {
        out += "null";
    } else {
        out += '"';
        out += fsStateName(place.state);
        out += '"';
    }
}

void appendCsvText(std::string& out, std::string_view text)
{
    appendCsvField(out, text);
}

// Uses byte escapes, not the UTF-8 handling that text fields of -U and charset runs get.
void appendJsonText(std::string& out, std::string_view text)
{
    appendJsonString(out, text);
}

}  // namespace quarrow

namespace quarrow {

StringRecordWriter::StringRecordWriter(BufferedWriter& out, RecordFormat format, RecordFields fields)
    : out_(out), format_(format), fields_(fields)
{
    // The header goes out once, before any record; JSON Lines has none.
    if (format_ == RecordFormat::Csv)
        out_.write(csvHeader(fields_));
}

void StringRecordWriter::write(const FoundString& string)
{
    // record_ is reused, so its storage lasts across records, and each record reaches out_ in a
    // single write.
    record_.clear();
    if (format_ == RecordFormat::Csv)
        appendCsvRecord(record_, string, fields_.script);
    else
        appendJsonRecord(record_, string, fields_.script);
    out_.write(record_);
}

}  // namespace quarrow

#include "strings/string_records.h"

#include <cstdio>

namespace quarrow {
namespace {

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

void appendJsonString(std::string& out, std::string_view text)
{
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
    out += '"';
}

}  // namespace

void appendCsvRecord(std::string& out, const FoundString& string)
{
    out += std::to_string(string.offset);
    out += ',';
    out += stringEncodingName(string.encoding);
    out += ',';
    out += std::to_string(string.text.size());
    out += ',';
    appendCsvField(out, string.text);
    if (const auto& origin = string.origin) {
        out += ',';
        if (origin->inStream())
            out += std::to_string(origin->decodedOffset);
        out += ',';
        out += origin->containerName();
    }
    out += "\r\n";
}

void appendJsonRecord(std::string& out, const FoundString& string)
{
    out += "{\"offset\":";
    out += std::to_string(string.offset);
    out += ",\"encoding\":\"";
    out += stringEncodingName(string.encoding);
    out += "\",\"length\":";
    out += std::to_string(string.text.size());
    out += ",\"text\":";
    appendJsonString(out, string.text);
    if (const auto& origin = string.origin) {
        out += ",\"inflated_offset\":";
        out += origin->inStream() ? std::to_string(origin->decodedOffset) : std::string("null");
        out += ",\"container\":\"";
        out += origin->containerName();
        out += '"';
    }
    out += "}\n";
}

}  // namespace quarrow

namespace quarrow {

StringRecordWriter::StringRecordWriter(BufferedWriter& out, RecordFormat format, bool withOrigins)
    : out_(out), format_(format)
{
    if (format_ == RecordFormat::Csv)
        out_.write(withOrigins ? kCsvHeaderWithOrigin : kCsvHeader);
}

void StringRecordWriter::write(const FoundString& string)
{
    record_.clear();
    if (format_ == RecordFormat::Csv)
        appendCsvRecord(record_, string);
    else
        appendJsonRecord(record_, string);
    out_.write(record_);
}

}  // namespace quarrow

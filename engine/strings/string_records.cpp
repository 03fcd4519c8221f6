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
        if (origin->container != ContainerKind::File)
            out += std::to_string(origin->inflatedOffset);
        out += ',';
        out += containerKindName(origin->container);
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
        out += origin->container == ContainerKind::File ? std::string("null") : std::to_string(origin->inflatedOffset);
        out += ",\"container\":\"";
        out += containerKindName(origin->container);
        out += '"';
    }
    out += "}\n";
}

void appendCsvText(std::string& out, std::string_view text)
{
    appendCsvField(out, text);
}

void appendJsonText(std::string& out, std::string_view text)
{
    appendJsonString(out, text);
}

}  // namespace quarrow

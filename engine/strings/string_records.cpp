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

void appendCsvPlace(std::string& out, const FilePlace& place)
{
    out += ',';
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

}  // namespace

std::string csvHeader(bool withOrigins, bool withPlaces)
{
    std::string header(withOrigins ? kCsvHeaderWithOrigin : kCsvHeader);
    if (withPlaces) {
        header.resize(header.size() - 2);  // before the CR LF
        header += kCsvPlaceFields;
        header += "\r\n";
    }
    return header;
}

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
    if (string.place)
        appendCsvPlace(out, *string.place);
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
    if (string.place)
        appendJsonPlace(out, *string.place);
    out += "}\n";
}

}  // namespace quarrow

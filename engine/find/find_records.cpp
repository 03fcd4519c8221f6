/*
 * Turns one find or histogram line into a CSV or JSON Lines record, with its fields in the order
 * the headers name them. The origin and place fields appear only when the find carries them, so a
 * scan's finds must agree with the flags passed to findCsvHeader for the columns to line up.
 */
#include "find/find_records.h"

#include "find/find_kinds.h"
#include "strings/string_records.h"

namespace quarrow {

std::string findCsvHeader(bool withOrigins, bool withPlaces)
{
    std::string header(withOrigins ? kFindCsvHeaderWithOrigin : kFindCsvHeader);
    // The place fields go just before the closing ",detail\r\n" of either header, as the records
    // write them just before detail.
    if (withPlaces)
        header.insert(header.size() - std::string_view(",detail\r\n").size(), kCsvPlaceFields);
    return header;
}

void appendFindCsvRecord(std::string& out, const PlacedFind& find)
{
    out += std::to_string(find.offset);
    out += ',';
    out += kindName(find.kind);
    out += ',';
    appendCsvText(out, find.value);
    out += ',';
    out += find.encoding;
    if (const auto& origin = find.origin) {
        out += ',';
        // Outside a decoded stream, the inflated offset is left empty here and is written as null
        // in JSON.
        if (origin->inStream())
            out += std::to_string(origin->decodedOffset);
        out += ',';
        out += origin->containerName();
    }
    if (find.place)
        appendCsvPlace(out, *find.place);
    out += ',';
    appendCsvText(out, find.detail);
    out += "\r\n";
}

void appendFindJsonRecord(std::string& out, const PlacedFind& find)
{
    out += "{\"offset\":";
    out += std::to_string(find.offset);
    out += ",\"kind\":\"";
    out += kindName(find.kind);
    out += "\",\"value\":";
    appendJsonText(out, find.value);
    out += ",\"encoding\":\"";
    out += find.encoding;
    out += '"';
    if (const auto& origin = find.origin) {
        out += ",\"inflated_offset\":";
        out += origin->inStream() ? std::to_string(origin->decodedOffset) : std::string("null");
        out += ",\"container\":\"";
        out += origin->containerName();
        out += '"';
    }
    if (find.place)
        appendJsonPlace(out, *find.place);
    out += ",\"detail\":";
    appendJsonText(out, find.detail);
    // Each object ends in a single newline, one record per line.
    out += "}\n";
}

void appendHistogramCsvRecord(std::string& out, FindKind kind, std::uint64_t count, std::string_view value)
{
    out += kindName(kind);
    out += ',';
    out += std::to_string(count);
    out += ',';
    appendCsvText(out, value);
    out += "\r\n";
}

void appendHistogramJsonRecord(std::string& out, FindKind kind, std::uint64_t count, std::string_view value)
{
    out += "{\"kind\":\"";
    out += kindName(kind);
    out += "\",\"count\":";
    out += std::to_string(count);
    out += ",\"value\":";
    appendJsonText(out, value);
    out += "}\n";
}

}  // namespace quarrow

#pragma once
// Finds and histogram lines as CSV records (RFC 4180, CRLF, texts quoted) and
// JSON Lines objects, written the way the strings records are, so
// quarrow-scan and the window export the same records.
//
//   offset,kind,value,encoding,detail
//   4242,url,"https://example.com/a",s,""
//   {"offset":4242,"kind":"url","value":"https://example.com/a","encoding":"s","detail":""}
//
// With an origin (looking inside compressed data) inflated_offset and
// container come after encoding, as in the strings records; with a place,
// volume, volume_start, fs_path, fs_offset and fs_state come before detail.

#include "find/find_kind.h"
#include "find/find_sink.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quarrow {

inline constexpr std::string_view kFindCsvHeader = "offset,kind,value,encoding,detail\r\n";
inline constexpr std::string_view kFindCsvHeaderWithOrigin =
    "offset,kind,value,encoding,inflated_offset,container,detail\r\n";
// The header for the finds of a scan: with origins (-z) and with places
// (a disk image mapped to its files: the strings records' place fields,
// before detail).
std::string findCsvHeader(bool withOrigins, bool withPlaces);

void appendFindCsvRecord(std::string& out, const PlacedFind& find);
void appendFindJsonRecord(std::string& out, const PlacedFind& find);

// kind,count,value, most frequent first (FindHistogram).
inline constexpr std::string_view kHistogramCsvHeader = "kind,count,value\r\n";

void appendHistogramCsvRecord(std::string& out, FindKind kind, std::uint64_t count, std::string_view value);
void appendHistogramJsonRecord(std::string& out, FindKind kind, std::uint64_t count, std::string_view value);

}  // namespace quarrow

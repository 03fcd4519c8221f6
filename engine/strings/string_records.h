#pragma once
// One found string as a CSV record (RFC 4180: CRLF line end, the text always
// quoted, quotes doubled) or as a JSON Lines object. Kept apart from the
// printer so the fuzz target can write records and parse them back, and in
// the engine so quarrow-scan and the strings window export the same records.

#include "strings/found_string.h"

#include <string>
#include <string_view>

namespace quarrow {

inline constexpr std::string_view kCsvHeader = "offset,encoding,length,text\r\n";
// When the scan looks inside compressed data, every string has an origin.
inline constexpr std::string_view kCsvHeaderWithOrigin =
    "offset,encoding,length,text,inflated_offset,container\r\n";

// When the scan maps a disk image to its files, every string has a place;
// its fields follow the others.
inline constexpr std::string_view kCsvPlaceFields = ",volume,volume_start,fs_path,fs_offset,fs_state";

// The CSV header: the plain one, with origins (-z) and/or places.
std::string csvHeader(bool withOrigins, bool withPlaces);

// offset,encoding,length,"text"CRLF; a string with an origin adds
// ,inflated_offset,container: the offset within the inflated bytes (empty for
// the file's own bytes) and file, zip, gzip or zlib. A string with a place
// adds ,volume,volume_start,"fs_path",fs_offset,fs_state, each empty when
// not known.
void appendCsvRecord(std::string& out, const FoundString& string);

// {"offset":N,"encoding":"s","length":N,"text":"..."}LF. Quotes, backslashes
// and control characters are escaped; a byte of 0x7f and up is written as
// the \u escape of the character with that number. A string with an origin
// adds ,"inflated_offset":N (null for the file's own bytes),"container":"zip".
// A string with a place adds ,"volume":N,"volume_start":N,"fs_path":"...",
// "fs_offset":N,"fs_state":"allocated", each null when not known.
void appendJsonRecord(std::string& out, const FoundString& string);

}  // namespace quarrow

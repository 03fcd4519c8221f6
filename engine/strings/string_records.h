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

// offset,encoding,length,"text"CRLF; a string with an origin adds
// ,inflated_offset,container: the offset within its stream's decoded bytes
// (empty for the file's own bytes) and "file" or the stream's format name
// (zip, gzip, zlib, xz, zstd, bzip2: the stream formats' table).
void appendCsvRecord(std::string& out, const FoundString& string);

// {"offset":N,"encoding":"s","length":N,"text":"..."}LF. Quotes, backslashes
// and control characters are escaped; a byte of 0x7f and up is written as
// the \u escape of the character with that number. A string with an origin
// adds ,"inflated_offset":N (null for the file's own bytes),"container":"zip".
void appendJsonRecord(std::string& out, const FoundString& string);

}  // namespace quarrow

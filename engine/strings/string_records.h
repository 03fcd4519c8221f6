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

// With --charset or -U the records add the run's main script after the text.
inline constexpr std::string_view kCsvHeaderWithScript = "offset,encoding,length,text,script\r\n";
inline constexpr std::string_view kCsvHeaderWithScriptAndOrigin =
    "offset,encoding,length,text,script,inflated_offset,container\r\n";

// offset,encoding,length,"text"CRLF; withScript adds ,script (a Unicode
// script name); a string with an origin adds ,inflated_offset,container: the
// offset within the inflated bytes (empty for the file's own bytes) and
// file, zip, gzip or zlib. encoding is the charset's label for a charset
// run, length counts characters.
void appendCsvRecord(std::string& out, const FoundString& string, bool withScript = false);

// {"offset":N,"encoding":"s","length":N,"text":"..."}LF. Quotes, backslashes
// and control characters are escaped; for s, l, b, S, L and B a byte of 0x7f
// and up is written as the \u escape of the character with that number, the
// UTF-8 text of charset and -U runs is written as it is (a sequence that is
// not well-formed UTF-8 as U+FFFD). withScript adds ,"script":"Cyrillic"; a
// string with an origin adds ,"inflated_offset":N (null for the file's own
// bytes),"container":"zip".
void appendJsonRecord(std::string& out, const FoundString& string, bool withScript = false);

}  // namespace quarrow

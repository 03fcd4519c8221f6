#pragma once
// Found strings as CSV records (RFC 4180: CRLF line end, the text always
// quoted, quotes doubled) or as JSON Lines objects. quarrow-scan --format
// and the strings window's "Export..." both write through StringRecordWriter,
// so the two give the same bytes; the fuzz target writes single records and
// parses them back.

#include "io/buffered_writer.h"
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

enum class RecordFormat { Csv, Json };

// Writes one record per string to `out`, after the CSV header. withOrigins:
// the strings carry origins, which the CSV header then names.
class StringRecordWriter {
public:
    StringRecordWriter(BufferedWriter& out, RecordFormat format, bool withOrigins);

    // Throws as BufferedWriter::write does.
    void write(const FoundString& string);

private:
    BufferedWriter& out_;
    RecordFormat format_;
    std::string record_;
};

}  // namespace quarrow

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

// With --charset or -U the records add the run's main script after the text.
inline constexpr std::string_view kCsvHeaderWithScript = "offset,encoding,length,text,script\r\n";
inline constexpr std::string_view kCsvHeaderWithScriptAndOrigin =
    "offset,encoding,length,text,script,inflated_offset,container\r\n";
// When the scan maps a disk image to its files, every string has a place;
// its fields follow the others.
inline constexpr std::string_view kCsvPlaceFields = ",volume,volume_start,fs_path,fs_offset,fs_state";

// offset,encoding,length,"text"CRLF; withScript adds ,script (a Unicode
// script name); a string with an origin adds ,inflated_offset,container: the
// offset within its stream's decoded bytes (empty for the file's own bytes)
// and "file" or the stream's format name (zip, gzip, zlib, xz, zstd, bzip2:
// the stream formats' table). A string with a place adds
// ,volume,volume_start,"fs_path",fs_offset,fs_state, each empty when not
// known. encoding is the charset's label for a charset run, length counts
// characters.
void appendCsvRecord(std::string& out, const FoundString& string, bool withScript = false);

// {"offset":N,"encoding":"s","length":N,"text":"..."}LF. Quotes, backslashes
// and control characters are escaped; for s, l, b, S, L and B a byte of 0x7f
// and up is written as the \u escape of the character with that number, the
// UTF-8 text of charset and -U runs is written as it is (a sequence that is
// not well-formed UTF-8 as U+FFFD). withScript adds ,"script":"Cyrillic"; a
// string with an origin adds ,"inflated_offset":N (null for the file's own
// bytes),"container":"zip"; a string with a place adds ,"volume":N,
// "volume_start":N,"fs_path":"...","fs_offset":N,"fs_state":"allocated",
// each null when not known.
void appendJsonRecord(std::string& out, const FoundString& string, bool withScript = false);

enum class RecordFormat { Csv, Json };

// What the records hold besides the four fields.
struct RecordFields {
    bool origins = false;  // looking inside: inflated_offset and container
    bool script = false;   // --charset or -U: the run's main script
    bool places = false;   // --map-files: the fields of kCsvPlaceFields
};

// The CSV header naming those fields.
std::string csvHeader(RecordFields fields);

// Writes one record per string to `out`, after the CSV header.
class StringRecordWriter {
public:
    StringRecordWriter(BufferedWriter& out, RecordFormat format, RecordFields fields = {});

    // Throws as BufferedWriter::write does.
    void write(const FoundString& string);

private:
    BufferedWriter& out_;
    RecordFormat format_;
    RecordFields fields_;
    std::string record_;
};

// One text field as the records above write it (CSV: quoted, quotes doubled;
// JSON: a string with the escapes above), for other records of the same make.
void appendCsvText(std::string& out, std::string_view text);
void appendJsonText(std::string& out, std::string_view text);
// The place fields of a record (see appendCsvRecord, appendJsonRecord), each
// with its leading comma, for other records that carry a place.
void appendCsvPlace(std::string& out, const FilePlace& place);
void appendJsonPlace(std::string& out, const FilePlace& place);

}  // namespace quarrow

#pragma once
// Writes the strings of a strings-mode scan as text (GNU strings' layout),
// CSV (RFC 4180, with a header) or JSON Lines. A long run that arrives in
// pieces is one line in text; in CSV and JSON each piece is a record of its own
// with its own offset and length.

#include "io/buffered_writer.h"
#include "cli/offset_column.h"
#include "cli/strings_records.h"
#include "strings/strings_scan.h"

#include <optional>
#include <string_view>
#include <string>

namespace quarrow::cli {

enum class StringsFormat { Text, Csv, Json };

class StringsPrinter : public StringSink {
public:
    // withOrigins: the strings carry origins (-z), which the CSV header names.
    // writeHeader false leaves the CSV header to the caller (several files
    // share one header).
    StringsPrinter(BufferedWriter& out, StringsFormat format, std::optional<OffsetRadix> radix,
                   bool withOrigins = false, bool writeHeader = true);

    void found(const FoundString& string) override;
    bool keepGoing(const ScanProgress&) override;

    // Several files: in text, `prefix` ("name: " with -f) before each
    // string; in CSV and JSON, a last field `path` in every record.
    void setFile(std::string_view prefix, std::optional<std::string_view> pathField);

    // The CSV header with the path field last.
    static std::string csvHeaderWithPath(bool withOrigins);

private:
    void writeText(const FoundString& string);
    void addPathField();

    BufferedWriter& out_;
    StringsFormat format_;
    std::optional<OffsetRadix> radix_;
    bool midRun_ = false;  // text: a piece without its line end was written
    std::string line_;
    std::string prefix_;
    std::optional<std::string> pathField_;
};

}  // namespace quarrow::cli

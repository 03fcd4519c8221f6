#pragma once
// Writes the strings of a strings-mode scan as text (GNU strings' layout),
// CSV (RFC 4180, with a header) or JSON Lines. A long run that arrives in
// pieces is one line in text; in CSV and JSON each piece is a record of its own
// with its own offset and length.

#include "io/buffered_writer.h"
#include "cli/offset_column.h"
#include "cli/place_column.h"
#include "cli/strings_records.h"
#include "strings/strings_scan.h"

#include <optional>
#include <string>

namespace quarrow::cli {

enum class StringsFormat { Text, Csv, Json };

class StringsPrinter : public StringSink {
public:
    // withOrigins: the strings carry origins (-z), which the CSV header names;
    // withPlaces: they carry places in a disk image's files (--map-files).
    StringsPrinter(BufferedWriter& out, StringsFormat format, std::optional<OffsetRadix> radix,
                   bool withOrigins = false, bool withPlaces = false);

    void found(const FoundString& string) override;
    bool keepGoing(const ScanProgress&) override;

private:
    void writeText(const FoundString& string);

    BufferedWriter& out_;
    StringsFormat format_;
    std::optional<OffsetRadix> radix_;
    bool midRun_ = false;  // text: a piece without its line end was written
    std::string line_;
    PlaceColumn placeColumn_;
};

}  // namespace quarrow::cli

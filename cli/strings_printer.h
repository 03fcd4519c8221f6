#pragma once
// Writes the strings of a strings-mode scan as text (GNU strings' layout),
// CSV (RFC 4180, with a header) or JSON Lines. A long run that arrives in
// pieces is one line in text; in CSV and JSON each piece is a record of its own
// with its own offset and length.

#include "io/buffered_writer.h"
#include "cli/offset_column.h"
#include "cli/place_column.h"
#include "places/string_placer.h"
#include "strings/string_records.h"
#include "strings/strings_scan.h"
#include "strings/utf8_display.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarrow::cli {

enum class StringsFormat { Text, Csv, Json };

// The text layout's settings; the defaults are GNU strings' own.
struct TextStyle {
    std::optional<OffsetRadix> radix;
    std::string separator = "\n";  // after each string
    Utf8Display utf8 = Utf8Display::AsFound;  // GNU's -U
    bool colours = false;  // Highlight colours (the output is a terminal)
    // GNU strings 2.40 prints the offset of a run that follows a broken UTF-8
    // sequence 2^32 too high (FoundString::afterCutSequence); --printable
    // does the same, so its output stays GNU's byte for byte.
    bool gnuOffsets = false;
};

class StringsPrinter : public StringSink {
public:
    // writeHeader false leaves the CSV header to the caller (several files
    // share one header).
    StringsPrinter(BufferedWriter& out, StringsFormat format, TextStyle style, RecordFields fields = {},
                   bool writeHeader = true);

    // Final, so a caller holding the printer itself calls it directly.
    void found(const FoundString& string) final;
    bool keepGoing(const ScanProgress&) override;

    // --map-files: from now on each string is written with its place in the
    // image's files, cut where it runs into another file. Placing here, as
    // each string is written, spares a copy of every string on its way.
    void placeIn(const PlaceFinder& places, int minLength) { placer_.emplace(places, minLength); }
    // Until placeIn(), each string goes to `holder` (a HoldingStringSink)
    // rather than out: the scan hands its strings to the printer itself,
    // with no sink between, and the printer to the holder while it holds.
    void holdIn(StringSink* holder) { holder_ = holder; }

    // Several files: in text, `prefix` ("name: " with -f) before each
    // string; in CSV and JSON, a last field `path` in every record.
    void setFile(std::string_view prefix, std::optional<std::string_view> pathField);

    // The CSV header with the path field last.
    static std::string csvHeaderWithPath(RecordFields fields);

private:
    void write(const FoundString& string, const FilePlace* place);
    void writeText(const FoundString& string, const FilePlace* place);
    void foundOtherwise(const FoundString& string);
    void writePlacedText(const FoundString& string, const FilePlace& place);
    void writePlacedLine(const FoundString& string, const FilePlace& place);
    void settleShortLines();
    void writePlacedRecord(const FoundString& string, const FilePlace& place);
    // Text written as found, not redrawn for -U.
    bool plainText(const FoundString& string) const
    {
        return string.encoding != StringEncoding::Utf8 || style_.utf8 == Utf8Display::AsFound ||
               shownAsFound(string.text);
    }
    void addPathField();
    void appendPlacedRecord(const FoundString& string, const FilePlace& place);

    BufferedWriter& out_;
    StringsFormat format_;
    TextStyle style_;
    RecordFields fields_;
    bool midRun_ = false;  // text: a piece without its line end was written
    std::string line_;
    PlaceColumn placeColumn_;
    RecordPlaceFields placeFields_;
    std::optional<StringPlacer> placer_;
    StringSink* holder_ = nullptr;
    std::string prefix_;
    // Text lines of no prefix and no offset, ended by one byte: most placed lines.
    bool shortLines_ = false;
    std::optional<std::string> pathField_;
};

}  // namespace quarrow::cli

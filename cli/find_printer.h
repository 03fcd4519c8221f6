#pragma once
// Writes the finds of --find as they come: text lines ("[offset ]kind value",
// with " (detail)" when there is one), CSV with a header, or JSON Lines; and
// at the end of --histogram, each kind's distinct values with their counts.

#include "cli/histogram_files.h"
#include "cli/offset_column.h"
#include "cli/place_column.h"
#include "cli/strings_printer.h"
#include "find/find_histogram.h"
#include "find/find_sink.h"
#include "io/buffered_writer.h"

#include <optional>
#include <string>

namespace quarrow::cli {

class FindPrinter : public FindSink {
public:
    // withOrigins: the finds carry origins (-z), which the CSV header names.
    // places: a disk image's files (--map-files); each find names the one
    // holding it.
    FindPrinter(BufferedWriter& out, StringsFormat format, std::optional<OffsetRadix> radix, bool withOrigins,
                const PlaceFinder* places = nullptr);

    void found(const PlacedFind& find) override;
    bool keepGoing(const ScanProgress&) override;

private:
    BufferedWriter& out_;
    StringsFormat format_;
    std::optional<OffsetRadix> radix_;
    const PlaceFinder* places_;
    PlaceColumn placeColumn_;
    std::string line_;
};

// The histogram --histogram fills, stopped by Ctrl-C like the printer.
class CliHistogram final : public FindHistogram {
public:
    bool keepGoing(const ScanProgress&) override;
};

// Text: "  COUNT kind value" lines (the count in seven columns, as uniq -c
// writes it); CSV and JSON: kind,count,value records. Kinds in the order of
// the table, values most frequent first. With `files` (--map-files), the
// files holding each value: in text, after its line, a line for each of the
// first kHistogramFilesShown ("<TAB>  COUNT PATH", the path as in the place
// column) and "<TAB>and N more files" for the rest; in CSV a last field
// `files`, every path in that form, one a line; in JSON an array `files`.
inline constexpr std::size_t kHistogramFilesShown = 5;
void writeHistogram(BufferedWriter& out, const FindHistogram& histogram, KindSet kinds, StringsFormat format,
                    const HistogramFiles* files = nullptr);

// The text of --find=help.
std::string findKindsHelp();

}  // namespace quarrow::cli

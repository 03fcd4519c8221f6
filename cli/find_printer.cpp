/*
 * Turns finds and histogram counts into text, CSV or JSON records on a BufferedWriter. FindPrinter
 * receives each find from the scan, gives it a file place when a PlaceFinder is set, builds the
 * record in its reused line buffer and writes it. The CSV header goes out once, from the
 * constructor, before any record. writeHistogram walks the kinds in kindDefinitions order and can
 * add each value's files. Both sinks stop the scan once an interrupt is requested.
 */
#include "cli/find_printer.h"

#include "cli/interrupt.h"
#include "find/find_kinds.h"
#include "find/find_records.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace quarrow::cli {
namespace {

// A value on one text line: the line ends of a PEM block's value become spaces.
void appendOneLine(std::string& line, std::string_view value)
{
    // Both CR and LF become spaces, so "a\r\nb" becomes "a  b" with two spaces and the record
    // stays on one line.
    for (char c : value)
        line += (c == '\n' || c == '\r') ? ' ' : c;
}

// The files after a histogram record (see writeHistogram): text lines after
// it, or a last field before the record's end.
void appendHistogramFiles(std::string& line, const std::vector<HistogramFiles::File>& files, StringsFormat format)
{
    switch (format) {
    case StringsFormat::Text: {
        // With more files than the cap, a closing line counts the rest, so that line reads "and N
        // more files" for N files beyond the cap.
        const std::size_t shown = std::min(files.size(), kHistogramFilesShown);
        for (std::size_t i = 0; i < shown; ++i) {
            char count[32];
            std::snprintf(count, sizeof count, "\t%7" PRIu64 " ", files[i].finds);
            line += count;
            appendPlacePath(line, files[i].path);
            line += '\n';
        }
        if (files.size() > shown)
            line += "\tand " + std::to_string(files.size() - shown) + " more files\n";
        break;
    }
    case StringsFormat::Csv: {
        // This relies on the CSV record ending in CR LF: those two bytes are cut so the files
        // field joins the same record, and they are put back after it.
        line.resize(line.size() - 2);  // before the CR LF
        // Every path goes into one field, separated by line ends, so CSV lists every file, with no
        // cap.
        std::string paths;
        for (const HistogramFiles::File& file : files) {
            if (!paths.empty())
                paths += '\n';
            appendPlacePath(paths, file.path);
        }
        line += ',';
        appendCsvText(line, paths);
        line += "\r\n";
        break;
    }
    case StringsFormat::Json:
        // This relies on the JSON record ending in "}" and LF: the files array goes inside the
        // object, and both are put back after it.
        line.resize(line.size() - 2);  // before the "}" and LF
        line += ",\"files\":[";
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (i != 0)
                line += ',';
            appendJsonText(line, files[i].path);
        }
        line += "]}\n";
        break;
    }
}

}  // namespace

FindPrinter::FindPrinter(BufferedWriter& out, StringsFormat format, std::optional<OffsetRadix> radix,
                         bool withOrigins, const PlaceFinder* places)
    : out_(out), format_(format), radix_(radix), places_(places),
      placeColumn_(radix.value_or(OffsetRadix::Decimal))
{
    if (format_ == StringsFormat::Csv)
        out_.write(findCsvHeader(withOrigins, places != nullptr));
}

// Returning false stops the scan as soon as an interrupt is requested.
bool FindPrinter::keepGoing(const ScanProgress&)
{
    return !interruptRequested();
}

bool CliHistogram::keepGoing(const ScanProgress&)
{
    return !interruptRequested();
}

void FindPrinter::found(const PlacedFind& unplaced)
{
    // A find in inflated bytes has its stream's offset, so its stream's place.
    FilePlace place;
    // The find is copied so its place can point at the local place, which lives only for this
    // call.
    PlacedFind find = unplaced;
    if (places_) {
        place = places_->placeOf(find.offset);
        find.place = &place;
    }
    // The one member buffer is cleared and reused for each find, so it keeps its capacity.
    line_.clear();
    switch (format_) {
    case StringsFormat::Text:
        // The offset column appears only with -t; the place column appears only when places are
        // mapped.
        if (radix_) {
            OffsetColumnBuffer column;
            line_.append(offsetColumn(find.offset, *radix_, column));
        }
        if (find.place)
            placeColumn_.append(line_, *find.place);
        line_.append(kindName(find.kind));
        line_ += ' ';
        appendOneLine(line_, find.value);
        // The detail is added in parentheses only when it is not empty.
        if (!find.detail.empty()) {
            line_ += " (";
            line_.append(find.detail);
            line_ += ')';
        }
        line_ += '\n';
        break;
    case StringsFormat::Csv:
        appendFindCsvRecord(line_, find);
        break;
    case StringsFormat::Json:
        appendFindJsonRecord(line_, find);
        break;
    }
    out_.write(line_);
}

void writeHistogram(BufferedWriter& out, const FindHistogram& histogram, KindSet kinds, StringsFormat format,
                    const HistogramFiles* files)
{
    std::string line;
    if (format == StringsFormat::Csv) {
        // The CSV header gets a files column only when files are given.
        if (files)
            out.write("kind,count,value,files\r\n");
        else
            out.write(kHistogramCsvHeader);
    }
    // Kinds follow the kindDefinitions order, skipping the ones not asked for.
    for (const KindDefinition* definition : kindDefinitions()) {
        if (!kinds.has(definition->kind))
            continue;
        for (const FindHistogram::Count& entry : histogram.counts(definition->kind)) {
            line.clear();
            switch (format) {
            case StringsFormat::Text: {
                char count[32];
                // The count is right-aligned in seven columns; a longer count widens its line.
                std::snprintf(count, sizeof count, "%7" PRIu64 " ", entry.count);
                line += count;
                line.append(definition->name);
                line += ' ';
                appendOneLine(line, entry.value);
                line += '\n';
                break;
            }
            case StringsFormat::Csv:
                appendHistogramCsvRecord(line, definition->kind, entry.count, entry.value);
                break;
            case StringsFormat::Json:
                appendHistogramJsonRecord(line, definition->kind, entry.count, entry.value);
                break;
            }
            if (files)
                appendHistogramFiles(line, files->files(definition->kind, entry.value), format);
            out.write(line);
        }
    }
}

std::string findKindsHelp()
{
    std::string text = "Kinds for --find=KIND[,KIND...] (or --find=all):\n";
    for (const KindDefinition* definition : kindDefinitions()) {
        text += "  ";
        text.append(definition->name);
        // Names are padded to 14 columns: a 2-character name gets 12 spaces, and a name of 14 or
        // more gets one.
        text.append(definition->name.size() < 14 ? 14 - definition->name.size() : 1, ' ');
        text.append(definition->summary);
        text += '\n';
    }
    return text;
}

}  // namespace quarrow::cli

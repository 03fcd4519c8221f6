#include "cli/find_printer.h"

#include "cli/interrupt.h"
#include "find/find_kinds.h"
#include "find/find_records.h"

#include <cinttypes>
#include <cstdio>

namespace quarrow::cli {
namespace {

// A value on one text line: the line ends of a PEM block's value become spaces.
void appendOneLine(std::string& line, std::string_view value)
{
    for (char c : value)
        line += (c == '\n' || c == '\r') ? ' ' : c;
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
    PlacedFind find = unplaced;
    if (places_) {
        place = places_->placeOf(find.offset);
        find.place = &place;
    }
    line_.clear();
    switch (format_) {
    case StringsFormat::Text:
        if (radix_) {
            OffsetColumnBuffer column;
            line_.append(offsetColumn(find.offset, *radix_, column));
        }
        if (find.place)
            placeColumn_.append(line_, *find.place);
        line_.append(kindName(find.kind));
        line_ += ' ';
        appendOneLine(line_, find.value);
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

void writeHistogram(BufferedWriter& out, const FindHistogram& histogram, KindSet kinds, StringsFormat format)
{
    std::string line;
    if (format == StringsFormat::Csv)
        out.write(kHistogramCsvHeader);
    for (const KindDefinition* definition : kindDefinitions()) {
        if (!kinds.has(definition->kind))
            continue;
        for (const FindHistogram::Count& entry : histogram.counts(definition->kind)) {
            line.clear();
            switch (format) {
            case StringsFormat::Text: {
                char count[32];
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
        text.append(definition->name.size() < 14 ? 14 - definition->name.size() : 1, ' ');
        text.append(definition->summary);
        text += '\n';
    }
    return text;
}

}  // namespace quarrow::cli

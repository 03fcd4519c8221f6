#include "cli/strings_printer.h"

#include "cli/interrupt.h"
#include "cli/place_column.h"

#include <cinttypes>
#include <cstdio>

namespace quarrow::cli {

StringsPrinter::StringsPrinter(BufferedWriter& out, StringsFormat format, std::optional<OffsetRadix> radix,
                               bool withOrigins, bool withPlaces)
    : out_(out), format_(format), radix_(radix), placeColumn_(radix.value_or(OffsetRadix::Decimal))
{
    if (format_ == StringsFormat::Csv)
        out_.write(withPlaces ? csvHeader(withOrigins, true) : withOrigins ? kCsvHeaderWithOrigin : kCsvHeader);
}

bool StringsPrinter::keepGoing(const ScanProgress&)
{
    return !interruptRequested();
}

void StringsPrinter::found(const FoundString& string)
{
    switch (format_) {
    case StringsFormat::Text:
        writeText(string);
        break;
    case StringsFormat::Csv:
        line_.clear();
        appendCsvRecord(line_, string);
        out_.write(line_);
        break;
    case StringsFormat::Json:
        line_.clear();
        appendJsonRecord(line_, string);
        out_.write(line_);
        break;
    }
}

void StringsPrinter::writeText(const FoundString& string)
{
    if (!midRun_ && radix_) {
        OffsetColumnBuffer column;
        out_.write(offsetColumn(string.offset, *radix_, column));
    }
    if (!midRun_ && string.place) {
        line_.clear();
        placeColumn_.append(line_, *string.place);
        out_.write(line_);
    }
    out_.write(string.text);
    midRun_ = string.continues;
    if (!midRun_)
        out_.write("\n");
}

}  // namespace quarrow::cli

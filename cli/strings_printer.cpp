#include "cli/strings_printer.h"

#include "cli/interrupt.h"

#include <cinttypes>
#include <cstdio>

namespace quarrow::cli {

StringsPrinter::StringsPrinter(BufferedWriter& out, StringsFormat format, std::optional<OffsetRadix> radix,
                               bool withOrigins)
    : out_(out), format_(format), radix_(radix)
{
    if (format_ != StringsFormat::Text)
        records_.emplace(out_, format_ == StringsFormat::Csv ? RecordFormat::Csv : RecordFormat::Json, withOrigins);
}

bool StringsPrinter::keepGoing(const ScanProgress&)
{
    return !interruptRequested();
}

void StringsPrinter::found(const FoundString& string)
{
    if (records_)
        records_->write(string);
    else
        writeText(string);
}

void StringsPrinter::writeText(const FoundString& string)
{
    if (!midRun_ && radix_) {
        OffsetColumnBuffer column;
        out_.write(offsetColumn(string.offset, *radix_, column));
    }
    out_.write(string.text);
    midRun_ = string.continues;
    if (!midRun_)
        out_.write("\n");
}

}  // namespace quarrow::cli

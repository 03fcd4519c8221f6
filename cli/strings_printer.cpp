#include "strings_printer.h"

#include "interrupt.h"

#include <cinttypes>
#include <cstdio>

namespace quarrow::cli {

StringsPrinter::StringsPrinter(OutputWriter& out, StringsFormat format, OffsetRadix radix)
    : out_(out), format_(format), radix_(radix)
{
    if (format_ == StringsFormat::Csv)
        out_.write(kCsvHeader);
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
    if (!midRun_ && radix_ != OffsetRadix::None) {
        // GNU strings' layout: at least 7 columns, right-aligned, one space.
        char prefix[32];
        const char* layout = radix_ == OffsetRadix::Decimal ? "%7" PRIu64 " "
                             : radix_ == OffsetRadix::Octal ? "%7" PRIo64 " "
                                                             : "%7" PRIx64 " ";
        const int n = std::snprintf(prefix, sizeof prefix, layout, string.offset);
        out_.write(std::string_view(prefix, static_cast<std::size_t>(n)));
    }
    out_.write(string.text);
    midRun_ = string.continues;
    if (!midRun_)
        out_.write("\n");
}

}  // namespace quarrow::cli

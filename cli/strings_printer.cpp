#include "cli/strings_printer.h"

#include "cli/interrupt.h"

#include <cinttypes>
#include <cstdio>

namespace quarrow::cli {

StringsPrinter::StringsPrinter(BufferedWriter& out, StringsFormat format, std::optional<OffsetRadix> radix,
                               bool withOrigins, bool writeHeader)
    : out_(out), format_(format), radix_(radix)
{
    if (format_ == StringsFormat::Csv && writeHeader)
        out_.write(withOrigins ? kCsvHeaderWithOrigin : kCsvHeader);
}

void StringsPrinter::setFile(std::string_view prefix, std::optional<std::string_view> pathField)
{
    prefix_ = prefix;
    pathField_.reset();
    if (!pathField)
        return;
    // The path as a CSV field (always quoted) or a JSON string, made once.
    FoundString carrier{0, StringEncoding::Single, *pathField};
    std::string record;
    if (format_ == StringsFormat::Csv) {
        appendCsvRecord(record, carrier);
        const std::size_t quote = record.find('"');
        std::string field(",");
        field.append(record, quote, record.size() - 2 - quote);
        pathField_ = std::move(field);
    } else if (format_ == StringsFormat::Json) {
        appendJsonRecord(record, carrier);
        const std::size_t text = record.find("\"text\":") + 7;
        std::string field(",\"path\":");
        field.append(record, text, record.size() - 2 - text);
        pathField_ = std::move(field);
    }
}

std::string StringsPrinter::csvHeaderWithPath(bool withOrigins)
{
    const std::string_view base = withOrigins ? kCsvHeaderWithOrigin : kCsvHeader;
    std::string header(base.substr(0, base.size() - 2));
    header.append(",path\r\n");
    return header;
}

void StringsPrinter::addPathField()
{
    if (!pathField_)
        return;
    // Before the record's end: CR LF in CSV, "}" and LF in JSON.
    line_.insert(line_.size() - 2, *pathField_);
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
        addPathField();
        out_.write(line_);
        break;
    case StringsFormat::Json:
        line_.clear();
        appendJsonRecord(line_, string);
        addPathField();
        out_.write(line_);
        break;
    }
}

void StringsPrinter::writeText(const FoundString& string)
{
    if (!midRun_)
        out_.write(prefix_);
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

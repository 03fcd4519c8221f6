#include "cli/strings_printer.h"

#include "cli/interrupt.h"
#include "cli/place_column.h"

#include <cinttypes>
#include <cstdio>

namespace quarrow::cli {
StringsPrinter::StringsPrinter(BufferedWriter& out, StringsFormat format, TextStyle style, RecordFields fields,
                               bool writeHeader)
    : out_(out),
      format_(format),
      style_(std::move(style)),
      fields_(fields),
      placeColumn_(style_.radix.value_or(OffsetRadix::Decimal)),
      placeFields_(format == StringsFormat::Json ? RecordPlaceFields::Format::Json : RecordPlaceFields::Format::Csv)
{
    if (format_ == StringsFormat::Csv && writeHeader)
        out_.write(csvHeader(fields_));
}

void StringsPrinter::setFile(std::string_view prefix, std::optional<std::string_view> pathField)
{
    prefix_ = prefix;
    pathField_.reset();
    if (!pathField)
        return;
    // The path as a CSV field (always quoted) or a JSON string, made once.
    std::string field;
    if (format_ == StringsFormat::Csv) {
        field = ",";
        appendCsvText(field, *pathField);
    } else if (format_ == StringsFormat::Json) {
        field = ",\"path\":";
        appendJsonText(field, *pathField);
    } else {
        return;
    }
    pathField_ = std::move(field);
}

std::string StringsPrinter::csvHeaderWithPath(RecordFields fields)
{
    std::string header = csvHeader(fields);
    header.resize(header.size() - 2);  // before the CR LF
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
    if (placer_)
        placer_->place(string, [this](const FoundString& piece, const FilePlace& place) { write(piece, &place); });
    else
        write(string, string.place);
}

void StringsPrinter::write(const FoundString& string, const FilePlace* place)
{
    switch (format_) {
    case StringsFormat::Text:
        writeText(string, place);
        break;
    case StringsFormat::Csv:
        line_.clear();
        if (place)
            appendPlacedRecord(string, *place);
        else
            appendCsvRecord(line_, string, fields_.script);
        addPathField();
        out_.write(line_);
        break;
    case StringsFormat::Json:
        line_.clear();
        if (place)
            appendPlacedRecord(string, *place);
        else
            appendJsonRecord(line_, string, fields_.script);
        addPathField();
        out_.write(line_);
        break;
    }
}

void StringsPrinter::appendPlacedRecord(const FoundString& string, const FilePlace& place)
{
    // The record without its place, then the place's fields (mostly the same
    // as the last record's) before its end: CR LF in CSV, "}" and LF in JSON.
    // A string placed by the printer carries no place of its own, so it is
    // written as it came.
    const auto appendRecord = [&](const FoundString& unplaced) {
        if (format_ == StringsFormat::Csv)
            appendCsvRecord(line_, unplaced, fields_.script);
        else
            appendJsonRecord(line_, unplaced, fields_.script);
    };
    if (string.place) {
        FoundString unplaced = string;
        unplaced.place = nullptr;
        appendRecord(unplaced);
    } else {
        appendRecord(string);
    }
    const std::size_t end = line_.size() - 2;
    const char ending[2] = {line_[end], line_[end + 1]};
    line_.resize(end);
    placeFields_.append(line_, place);
    line_.append(ending, 2);
}

void StringsPrinter::writeText(const FoundString& string, const FilePlace* place)
{
    if (!midRun_)
        out_.write(prefix_);
    if (!midRun_ && style_.radix) {
        OffsetColumnBuffer column;
        const std::uint64_t shift = style_.gnuOffsets && string.afterCutSequence ? std::uint64_t{1} << 32 : 0;
        out_.write(offsetColumn(string.offset + shift, *style_.radix, column));
    }
    if (!midRun_ && place)
        placeColumn_.write(out_, *place);
    if (string.encoding == StringEncoding::Utf8 && style_.utf8 != Utf8Display::AsFound &&
        !shownAsFound(string.text)) {
        line_.clear();
        appendUtf8Display(line_, string.text, style_.utf8, style_.colours);
        out_.write(line_);
    } else {
        out_.write(string.text);
    }
    midRun_ = string.continues;
    if (!midRun_)
        out_.write(style_.separator);
}

}  // namespace quarrow::cli

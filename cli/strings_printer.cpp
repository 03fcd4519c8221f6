#include "cli/strings_printer.h"

#include "cli/interrupt.h"
#include "cli/place_column.h"
#include "base/short_copy.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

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
    settleShortLines();
}

void StringsPrinter::settleShortLines()
{
    shortLines_ = prefix_.empty() && !style_.radix && style_.separator.size() == 1;
}

void StringsPrinter::setFile(std::string_view prefix, std::optional<std::string_view> pathField)
{
    prefix_ = prefix;
    settleShortLines();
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

namespace {

inline char* put(char* to, std::string_view bytes)
{
    return copyShort(to, bytes.data(), bytes.size());
}

}  // namespace

// A placed string in text, its line laid out in the output's buffer in one
// pass: the place column and the string make a line several times as long
// as the string alone, and writing it piece by piece cost more than placing.
[[gnu::always_inline]] inline void StringsPrinter::writePlacedText(const FoundString& string, const FilePlace& place)
{
    // Mostly the column, the string and a one-byte end.
    if (!shortLines_ || midRun_ || string.continues || !plainText(string)) {
        writePlacedLine(string, place);
        return;
    }
    const std::string_view column = placeColumn_.text(place, placer_->stretch());
    char* const start = out_.room(column.size() + string.text.size() + 1);
    if (start == nullptr) {
        writeText(string, &place);
        return;
    }
    char* at = put(start, column);
    at = put(at, string.text);
    *at++ = style_.separator[0];
    out_.wrote(static_cast<std::size_t>(at - start));
}

void StringsPrinter::writePlacedLine(const FoundString& string, const FilePlace& place)
{
    if (midRun_ || !plainText(string)) {
        writeText(string, &place);
        return;
    }
    const std::string_view column = placeColumn_.text(place, placer_->stretch());
    const std::string_view separator = string.continues ? std::string_view() : std::string_view(style_.separator);
    OffsetColumnBuffer offsetBuffer;
    std::string_view offset;
    if (style_.radix) {
        const std::uint64_t shift = style_.gnuOffsets && string.afterCutSequence ? std::uint64_t{1} << 32 : 0;
        offset = offsetColumn(string.offset + shift, *style_.radix, offsetBuffer);
    }
    const std::size_t size = prefix_.size() + offset.size() + column.size() + string.text.size() + separator.size();
    char* const start = out_.room(size);
    if (start == nullptr) {
        writeText(string, &place);
        return;
    }
    char* at = start;
    if (!prefix_.empty())
        at = put(at, prefix_);
    if (!offset.empty())
        at = put(at, offset);
    at = put(at, column);
    at = put(at, string.text);
    at = put(at, separator);
    out_.wrote(static_cast<std::size_t>(at - start));
    midRun_ = string.continues;
}

// A placed string's CSV or JSON record: the record the engine writes, then
// the place's fields (mostly the last record's) and the path's, laid out in
// one pass in the output's buffer before the record's end.
void StringsPrinter::writePlacedRecord(const FoundString& string, const FilePlace& place)
{
    if (string.place) {
        write(string, &place);
        return;
    }
    line_.clear();
    if (format_ == StringsFormat::Csv)
        appendCsvRecord(line_, string, fields_.script);
    else
        appendJsonRecord(line_, string, fields_.script);
    const std::string_view fields = placeFields_.text(place, placer_->stretch());
    // CR LF in CSV, "}" and LF in JSON.
    const std::string_view record(line_.data(), line_.size() - 2);
    const std::string_view ending(line_.data() + record.size(), 2);
    const std::string_view pathField = pathField_ ? std::string_view(*pathField_) : std::string_view();
    const std::size_t size = line_.size() + fields.size() + pathField.size();
    char* const start = out_.room(size);
    if (start == nullptr) {
        out_.write(record);
        out_.write(fields);
        out_.write(pathField);
        out_.write(ending);
        return;
    }
    char* at = put(start, record);
    at = put(at, fields);
    at = put(at, pathField);
    at = put(at, ending);
    out_.wrote(static_cast<std::size_t>(at - start));
}

void StringsPrinter::found(const FoundString& string)
{
    if (placer_ && format_ == StringsFormat::Text)
        placer_->place(string,
                       [this](const FoundString& piece, const FilePlace& place) { writePlacedText(piece, place); });
    else
        foundOtherwise(string);
}

// Apart from found(), so the placed text lines' path stays small.
void StringsPrinter::foundOtherwise(const FoundString& string)
{
    if (placer_)
        placer_->place(string,
                       [this](const FoundString& piece, const FilePlace& place) { writePlacedRecord(piece, place); });
    else if (holder_)
        holder_->found(string);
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
    if (!plainText(string)) {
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

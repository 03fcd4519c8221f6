#include "cli/strings_printer.h"

#include "cli/interrupt.h"
#include "cli/place_column.h"

#include <cinttypes>
#include <cstdio>

namespace quarrow::cli {
namespace {

// A sequence as GNU strings' -U escape writes it: four hex digits for two
// and three bytes, six for four, its bits gathered GNU's way (a four-byte
// sequence's payload lies 4 bits higher than the character's).
constexpr char kHexDigits[] = "0123456789abcdef";

// value in hex, at least `digits` digits.
void appendHex(std::string& out, std::uint32_t value, int digits)
{
    while (digits < 8 && (value >> (4 * digits)) != 0)
        ++digits;
    for (int d = digits - 1; d >= 0; --d)
        out += kHexDigits[(value >> (4 * d)) & 15];
}

void appendEscape(std::string& out, const unsigned char* s, std::size_t length)
{
    out += "\\u";
    if (length == 2)
        appendHex(out, ((s[0] & 0x1fu) << 6) | (s[1] & 0x3fu), 4);
    else if (length == 3)
        appendHex(out, ((s[0] & 0x0fu) << 12) | ((s[1] & 0x3fu) << 6) | (s[2] & 0x3fu), 4);
    else
        appendHex(out, ((s[0] & 0x07u) << 22) | ((s[1] & 0x3fu) << 14) | ((s[2] & 0x3fu) << 6) | (s[3] & 0x3fu), 6);
}

}  // namespace

StringsPrinter::StringsPrinter(BufferedWriter& out, StringsFormat format, TextStyle style, RecordFields fields,
                               bool writeHeader)
    : out_(out),
      format_(format),
      style_(std::move(style)),
      fields_(fields),
      placeColumn_(style_.radix.value_or(OffsetRadix::Decimal))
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
    switch (format_) {
    case StringsFormat::Text:
        writeText(string);
        break;
    case StringsFormat::Csv:
        line_.clear();
        appendCsvRecord(line_, string, fields_.script);
        addPathField();
        out_.write(line_);
        break;
    case StringsFormat::Json:
        line_.clear();
        appendJsonRecord(line_, string, fields_.script);
        addPathField();
        out_.write(line_);
        break;
    }
}

void StringsPrinter::writeText(const FoundString& string)
{
    if (!midRun_)
        out_.write(prefix_);
    if (!midRun_ && style_.radix) {
        OffsetColumnBuffer column;
        const std::uint64_t shift = style_.gnuOffsets && string.afterCutSequence ? std::uint64_t{1} << 32 : 0;
        out_.write(offsetColumn(string.offset + shift, *style_.radix, column));
    }
    if (!midRun_ && string.place) {
        line_.clear();
        placeColumn_.append(line_, *string.place);
        out_.write(line_);
    }
    if (string.encoding == StringEncoding::Utf8 && style_.utf8 != Utf8Display::AsFound)
        writeUtf8(string.text);
    else
        out_.write(string.text);
    midRun_ = string.continues;
    if (!midRun_)
        out_.write(style_.separator);
}

// The run's sequences are whole: each lead byte is followed by all of its
// continuation bytes.
void StringsPrinter::writeUtf8(std::string_view text)
{
    line_.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            line_ += static_cast<char>(lead);
            ++i;
            continue;
        }
        const std::size_t length = lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        switch (style_.utf8) {
        case Utf8Display::AsFound:
            line_.append(text.substr(i, length));
            break;
        case Utf8Display::FirstByte:
            line_ += static_cast<char>(lead);
            break;
        case Utf8Display::Hex: {
            line_ += "<0x";
            for (std::size_t k = 0; k < length; ++k)
                appendHex(line_, s[i + k], 2);
            line_ += '>';
            break;
        }
        case Utf8Display::Escape:
        case Utf8Display::Highlight:
            if (style_.utf8 == Utf8Display::Highlight && style_.colours)
                line_ += "\033[31;47m";
            appendEscape(line_, s + i, length);
            if (style_.utf8 == Utf8Display::Highlight && style_.colours)
                line_ += "\033[0m";
            break;
        }
        i += length;
    }
    out_.write(line_);
}

}  // namespace quarrow::cli

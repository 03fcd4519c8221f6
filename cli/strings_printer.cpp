#include "strings_printer.h"

#include "interrupt.h"

#include <cinttypes>
#include <cstdio>

namespace quarrow::cli {

StringsPrinter::StringsPrinter(OutputWriter& out, StringsFormat format, OffsetRadix radix)
    : out_(out), format_(format), radix_(radix)
{
    if (format_ == StringsFormat::Csv)
        out_.write("offset,encoding,length,text\r\n");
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
        writeCsv(string);
        break;
    case StringsFormat::Json:
        writeJson(string);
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

void StringsPrinter::writeCsv(const FoundString& string)
{
    line_ = std::to_string(string.offset);
    line_ += ',';
    line_ += stringEncodingName(string.encoding);
    line_ += ',';
    line_ += std::to_string(string.text.size());
    line_ += ',';
    line_ += csvField(string.text);
    line_ += "\r\n";
    out_.write(line_);
}

void StringsPrinter::writeJson(const FoundString& string)
{
    line_ = "{\"offset\":";
    line_ += std::to_string(string.offset);
    line_ += ",\"encoding\":\"";
    line_ += stringEncodingName(string.encoding);
    line_ += "\",\"length\":";
    line_ += std::to_string(string.text.size());
    line_ += ",\"text\":";
    line_ += jsonString(string.text);
    line_ += "}\n";
    out_.write(line_);
}

std::string csvField(std::string_view text)
{
    std::string field = "\"";
    for (char c : text) {
        if (c == '"')
            field += '"';
        field += c;
    }
    field += '"';
    return field;
}

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (byte < 0x20 || byte >= 0x7f) {
                // A byte outside ASCII stands for the character of the same
                // number (Latin-1), so the output stays valid UTF-8.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

}  // namespace quarrow::cli

#pragma once
// Writes strings as GNU strings prints them: the file name and ": " with -f,
// the offset in seven columns and a space with -t, the text (its UTF-8
// sequences as -U shows them), then the separator (a line end unless -s says
// otherwise). A long run that arrives in pieces is one string.

#include "io/buffered_writer.h"
#include "strings/found_string.h"
#include "strings/utf8_display.h"

#include <string>
#include <string_view>

namespace quarrow::gnu {

struct PrintFormat {
    bool printFileName = false;
    char radix = 0;  // 'o', 'd', 'x' or 0
    std::string separator = "\n";
    Utf8Display utf8 = Utf8Display::AsFound;  // -U
    bool colours = false;                     // -U highlight in colour: the output is a terminal
};

class GnuPrinter final : public StringSink {
public:
    GnuPrinter(BufferedWriter& out, const PrintFormat& format, std::string_view fileName);
    void found(const FoundString& string) override;

private:
    BufferedWriter& out_;
    const PrintFormat& format_;
    std::string prefix_;  // "name: " with -f
    std::string shown_;   // a run as -U shows it
    bool midRun_ = false;
};

}  // namespace quarrow::gnu

#include "strings_cli/gnu_printer.h"

#include <cinttypes>
#include <cstdio>

namespace quarrow::gnu {

GnuPrinter::GnuPrinter(BufferedWriter& out, const PrintFormat& format, std::string_view fileName)
    : out_(out), format_(format)
{
    if (format_.printFileName) {
        prefix_ = fileName;
        prefix_ += ": ";
    }
}

void GnuPrinter::found(const FoundString& string)
{
    if (!midRun_) {
        out_.write(prefix_);
        if (format_.radix != 0) {
            char column[32];
            int length = 0;
            if (format_.radix == 'o')
                length = std::snprintf(column, sizeof column, "%7" PRIo64 " ", string.offset);
            else if (format_.radix == 'd')
                length = std::snprintf(column, sizeof column, "%7" PRIu64 " ", string.offset);
            else
                length = std::snprintf(column, sizeof column, "%7" PRIx64 " ", string.offset);
            out_.write(std::string_view(column, static_cast<std::size_t>(length)));
        }
    }
    out_.write(string.text);
    midRun_ = string.continues;
    if (!midRun_)
        out_.write(format_.separator);
}

}  // namespace quarrow::gnu

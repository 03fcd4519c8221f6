/*
 * Writes each found run as GNU strings does: the prefix built once in the constructor, an offset
 * column, the text, then the separator. midRun_ persists between calls, so a run handed over in
 * several pieces gets one prefix, one offset and one separator.
 */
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
    // Only the first piece of a run gets the prefix and the offset; later pieces of the same run
    // go straight to the text.
    if (!midRun_) {
        out_.write(prefix_);
        if (format_.radix != 0) {
            // GNU strings 2.40 prints the offset of a run after a broken
            // UTF-8 sequence 2^32 too high; a drop-in does the same.
            const std::uint64_t offset = string.offset + (string.afterCutSequence ? std::uint64_t{1} << 32 : 0);
            char column[32];
            int length = 0;
            if (format_.radix == 'o')
                length = std::snprintf(column, sizeof column, "%7" PRIo64 " ", offset);
            else if (format_.radix == 'd')
                length = std::snprintf(column, sizeof column, "%7" PRIu64 " ", offset);
            else
                length = std::snprintf(column, sizeof column, "%7" PRIx64 " ", offset);
            // With radix 'x' and offset 16, the column is five spaces, "10" and a space; an offset
            // wider than seven digits pushes the column past seven characters.
            out_.write(std::string_view(column, static_cast<std::size_t>(length)));
        }
    }
    if (string.encoding == StringEncoding::Utf8 && format_.utf8 != Utf8Display::AsFound &&
        !shownAsFound(string.text)) {
        shown_.clear();
        appendUtf8Display(shown_, string.text, format_.utf8, format_.colours);
        out_.write(shown_);
    } else {
        out_.write(string.text);
    }
    // A piece that continues its run leaves midRun_ set, so the next call skips the prefix and
    // offset, and this call skips the separator.
    midRun_ = string.continues;
    if (!midRun_)
        out_.write(format_.separator);
}

}  // namespace quarrow::gnu

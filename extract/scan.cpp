/*
 * Reads the scan limits from their texts and drives a byte source through the row builder. Each
 * block from the BlockReader goes to a feed function chosen by the scan path, and the sink is
 * asked whether to go on after every read and every wait. The scan ends on a zero-length read, on
 * a line limit, or when the sink answers false. After every loop exit the builder is finished.
 * scanFile parses the limits before it clears the sink, so an invalid number leaves the sink's
 * rows untouched.
 */
#include "scan.h"

#include "block_reader.h"
#include "byte_source.h"
#include "char_filter.h"
#include "integer_text.h"
#include "row_builder.h"

#include <memory>

namespace quarrow {
namespace {
// A silent source is waited on for at most this long before the sink is asked again.
constexpr int kWaitSliceMs = 50;
}  // namespace

ScanLimits readScanLimits(std::string_view maxLinesText, std::string_view lineWidthText)
{
    ScanLimits limits;
    limits.maxLines = readIntegerText(maxLinesText);
    limits.lineWidth = readIntegerText(lineWidthText);
    return limits;
}

ScanEnd scanSource(ByteSource& source, const ScanLimits& limits, const CharFilter& filter,
                   RowSink& sink, std::int64_t& lastLine, const ScanOptions& options)
{
    // Starts at -1 before the builder, which is given this reference, appends any row.
    lastLine = -1;
    detail::RowBuilder builder(limits, filter, sink, lastLine);
    const detail::FeedFunction feed = detail::feedFunctionFor(options.path);

    // Large reads into reused buffers: the rows depend only on the byte
    // stream, not on how it is cut into reads, and large reads cost far less.
    detail::BlockReader reader(source, options.readSize, options.readAhead);

    ScanProgress progress;
    // Stays empty when the source cannot tell its size.
    progress.totalBytes = source.size();
    ScanEnd end = ScanEnd::EndOfInput;
    for (;;) {
        const std::uint8_t* bytes = nullptr;
        const std::size_t got = reader.next(bytes);
        if (got == 0)
            break;
        // Checked only after the zero test, so end of input is never taken for a source that is
        // not ready.
        if (got == ByteSource::kNotReady) {
            // A silent pipe or device: wait in slices so the scan stays cancellable.
            reader.waitReadable(kWaitSliceMs);
            if (!sink.keepGoing(progress)) {
                end = ScanEnd::Cancelled;
                break;
            }
            continue;
        }
        progress.bytesRead += got;
        // A feed that takes fewer bytes than it was handed, or a passed limit, ends the scan as
        // LineLimit.
        if (feed(builder, bytes, got) < got || builder.limitPassed()) {
            end = ScanEnd::LineLimit;
            break;
        }
        // Updated only after a whole read has been fed.
        progress.rowsAppended = builder.rowsAppended();
        if (!sink.keepGoing(progress)) {
            end = ScanEnd::Cancelled;
            break;
        }
    }
    builder.finish();
    return end;
}

ScanEnd scanFile(const std::string& path, std::string_view maxLinesText,
                 std::string_view lineWidthText, const SymbolSet& symbols, RowSink& sink,
                 std::int64_t& lastLine, const ScanOptions& options)
{
    const ScanLimits limits = readScanLimits(maxLinesText, lineWidthText);
    sink.removeAllRows();
    const auto source = FileSource::open(path);
    return scanSource(*source, limits, CharFilter(symbols), sink, lastLine, options);
}

}  // namespace quarrow

#include "rows/scan.h"

#include "io/block_reader.h"
#include "io/byte_source.h"
#include "base/char_filter.h"
#include "base/integer_text.h"
#include "rows/row_builder.h"

#include <memory>

namespace quarrow {
namespace {
constexpr int kWaitSliceMs = 50;
}  // namespace

ScanLimits readScanLimits(std::string_view maxLinesText, std::string_view lineWidthText)
{
    ScanLimits limits;
    limits.maxLines = readIntegerText(maxLinesText);
    limits.lineWidth = readIntegerText(lineWidthText);
    return limits;
}

ScanOutcome scanSource(ByteSource& source, const ScanLimits& limits, const CharFilter& filter, RowSink& sink,
                       const ScanOptions& options)
{
    detail::RowBuilder builder(limits, filter, sink, options.rowPartSize);
    const detail::FeedFunction feed = detail::feedFunctionFor(options.path);

    // Large reads into reused buffers: the rows depend only on the byte
    // stream, not on how it is cut into reads, and large reads cost far less.
    detail::BlockReader reader(source, options.readSize, options.readAhead);

    ScanProgress progress;
    progress.totalBytes = source.size();
    ScanEnd end = ScanEnd::EndOfInput;
    std::uint64_t examined = 0;
    for (;;) {
        const std::uint8_t* bytes = nullptr;
        const std::size_t got = reader.next(bytes);
        if (got == 0)
            break;
        if (got == ByteSource::kNotReady) {
            // A silent pipe or device: wait in slices so the scan stays cancellable.
            reader.waitReadable(kWaitSliceMs);
            if (!sink.keepGoing(progress)) {
                end = ScanEnd::Cancelled;
                break;
            }
            continue;
        }
        builder.setBase(progress.bytesRead);
        progress.bytesRead += got;
        const std::size_t fed = feed(builder, bytes, got);
        examined += fed;
        if (fed < got || builder.limitPassed()) {
            end = ScanEnd::LineLimit;
            break;
        }
        progress.rowsAppended = builder.rowsAppended();
        progress.pendingFrom = builder.pendingFrom(examined);
        progress.nextFrom = examined;
        if (!sink.keepGoing(progress)) {
            end = ScanEnd::Cancelled;
            break;
        }
    }
    builder.finish(examined);
    return {end, builder.rowsAppended()};
}

ScanOutcome scanFile(const std::string& path, const ScanLimits& limits, const SymbolSet& symbols, RowSink& sink,
                     const ScanOptions& options)
{
    const auto source = FileSource::open(path);
    return scanSource(*source, limits, CharFilter(symbols), sink, options);
}

}  // namespace quarrow

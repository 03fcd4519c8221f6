/*
 * Runs one row scan. A BlockReader cuts the source into reads, runBlocks hands each one to the
 * examine callback, and that callback feeds it through the loop chosen for the path into one
 * RowBuilder, which appends rows to the sink. The scan ends when the input ends, when the callback
 * refuses a block, or when runBlocks reports a cancel. finish() then appends the last row.
 */
#include "rows/scan.h"

#include "base/char_filter.h"
#include "base/integer_text.h"
#include "io/block_loop.h"
#include "io/byte_source.h"
#include "rows/row_builder.h"

namespace quarrow {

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
    std::uint64_t examined = 0;
    // setBase comes before the feed so that positions within a block become input offsets: in a
    // block read at 4096, a kept byte at position 10 starts a row at 4106.
    const auto examine = [&](const std::uint8_t* bytes, std::size_t n, std::uint64_t at) {
        builder.setBase(at);
        const std::size_t fed = feed(builder, bytes, n);
        examined += fed;
        // The line limit can stop the feed partway through a block (fed < n) or on its last byte.
        // Either way, progress keeps its values from the previous block.
        if (fed < n || builder.limitPassed())
            return false;
        progress.itemsFound = builder.rowsAppended();
        progress.pendingFrom = builder.pendingFrom(examined);
        progress.nextFrom = examined;
        return true;
    };
    const detail::BlocksEnd end = detail::runBlocks(reader, progress, sink, examine);
    // examined counts only the bytes actually fed, so after a line-limit stop an empty last row
    // sits just past the byte that stopped it, not at the end of input.
    builder.finish(examined);
    const ScanEnd scanEnd = end == detail::BlocksEnd::Stopped     ? ScanEnd::LineLimit
                            : end == detail::BlocksEnd::Cancelled ? ScanEnd::Cancelled
                                                                  : ScanEnd::EndOfInput;
    // The count includes the row finish() just appended.
    return {scanEnd, builder.rowsAppended()};
}

ScanOutcome scanFile(const std::string& path, const ScanLimits& limits, const SymbolSet& symbols, RowSink& sink,
                     const ScanOptions& options)
{
    const auto source = FileSource::open(path);
    // The CharFilter is a temporary that lives through the whole call, and the opened source lives
    // until this function returns.
    return scanSource(*source, limits, CharFilter(symbols), sink, options);
}

}  // namespace quarrow

/*
 * Does the same as the origin sinks, but for a DecodingSource. Offsets are located in the origin
 * map, and progress is rewritten in raw file bytes.
 */
#include "session/placing_sinks.h"

namespace quarrow::detail {

ScanProgress placedProgress(const ScanProgress& progress, OriginMap& origins, const DecodingSource& source)
{
    origins.forgetAllBut(progress.pendingFrom, progress.nextFrom);
    ScanProgress placed = progress;
    // Only bytesRead changes. pendingFrom, nextFrom and the other fields keep their decoded-stream
    // values.
    placed.bytesRead = source.rawBytesConsumed();
    return placed;
}

void PlacingRowSink::appendRow(std::string_view row, std::uint64_t offset)
{
    // The whole Origin is passed via appendPlacedRow. A sink without an override of it falls back
    // to appendRow with origin.fileOffset.
    inner_.appendPlacedRow(row, origins_.locate(offset));
}

bool PlacingRowSink::keepGoing(const ScanProgress& progress)
{
    return inner_.keepGoing(placedProgress(progress, origins_, source_));
}

void PlacingRowSink::appendRowPart(std::string_view part, std::uint64_t rowOffset)
{
    // Parts carry only the file offset, because appendRowPart has no placed form.
    inner_.appendRowPart(part, origins_.locate(rowOffset).fileOffset);
}

void PlacingStringSink::found(const FoundString& string)
{
    FoundString placed = string;
    placed.origin = origins_.locate(string.offset);
    placed.offset = placed.origin->fileOffset;
    inner_.found(placed);
}

bool PlacingStringSink::keepGoing(const ScanProgress& progress)
{
    return inner_.keepGoing(placedProgress(progress, origins_, source_));
}

}  // namespace quarrow::detail

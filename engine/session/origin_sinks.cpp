/*
 * Sits between a scan of inflated bytes and the real sink. Each offset the scan reports in the
 * inflated stream goes through OriginMap::locate before the row, part or string reaches the inner
 * sink. Each progress check also trims the map.
 */
#include "session/origin_sinks.h"

namespace quarrow {

void OriginRowSink::appendRow(std::string_view row, std::uint64_t offset)
{
    inner_.appendRow(row, origins_.locate(offset).fileOffset);
}

bool OriginRowSink::keepGoing(const ScanProgress& progress)
{
    // The map is trimmed before the inner sink answers, so the trim happens even when that answer
    // stops the scan.
    origins_.forgetAllBut(progress.pendingFrom, progress.nextFrom);
    return inner_.keepGoing(progress);
}

void OriginRowSink::appendRowPart(std::string_view part, std::uint64_t rowOffset)
{
    inner_.appendRowPart(part, origins_.locate(rowOffset).fileOffset);
}

void OriginStringSink::found(const FoundString& string)
{
    FoundString placed = string;
    placed.origin = origins_.locate(string.offset);
    // The string's offset becomes the file offset of its origin, as it does for rows.
    placed.offset = placed.origin->fileOffset;
    inner_.found(placed);
}

bool OriginStringSink::keepGoing(const ScanProgress& progress)
{
    origins_.forgetAllBut(progress.pendingFrom, progress.nextFrom);
    return inner_.keepGoing(progress);
}

}  // namespace quarrow

#pragma once
// Where a scan's rows go. The scan knows nothing about who receives them:
// the window's row store, the command-line printer and test recorders are
// all sinks. Emptying what a sink holds is its owner's business.

#include "base/origin.h"
#include "base/scan_options.h"

#include <cstdint>
#include <string_view>

namespace quarrow {

class RowSink {
public:
    virtual ~RowSink() = default;

    // Appends one row (bytes 32..126, no line break) that begins at `offset`
    // in the input: where its first character was read, or for a row without
    // one, where the byte that ended it was read (the empty last row: the
    // number of bytes examined). Offsets never decrease. Throws
    // quarrow::Error when the row cannot be taken; the scan then stops with
    // that error.
    virtual void appendRow(std::string_view row, std::uint64_t offset) = 0;

    // The same for a scan that looks inside compressed data, with the place
    // of the row's first character: a sink that keeps only file offsets
    // takes origin.fileOffset, which is all appendRow() gets.
    virtual void appendPlacedRow(std::string_view row, const Origin& origin) { appendRow(row, origin.fileOffset); }

    // Asked after every read. Answering false ends the scan the way the line
    // limit does: the row being gathered becomes the last row.
    virtual bool keepGoing(const ScanProgress&) { return true; }

    // A sink that answers true takes a long row in parts, so the scan's
    // memory stays flat at any row length: appendRowPart() any number of
    // times, then appendRow() with the rest (perhaps empty) ends the row.
    // Each call carries the offset of the whole row.
    virtual bool takesRowParts() const { return false; }
    virtual void appendRowPart(std::string_view /*part*/, std::uint64_t /*rowOffset*/) {}

    // Asked before the row being gathered gets a buffer of `bytes`, so that
    // a sink with a memory budget can count it. Throws quarrow::Error to
    // refuse; the scan then stops with that error.
    virtual void approveRowBuffer(std::uint64_t /*bytes*/) {}
};

}  // namespace quarrow

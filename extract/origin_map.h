#pragma once
// Turns positions in the output of an InflatingSource back into places in
// the file. The source reports each change of run as an OriginMark; the scan
// asks about its rows' positions later, in order, and a little behind the
// source's reading. So only the marks from the run of the earliest position
// still to be asked about on are kept: with one mark per read at most, that
// is a handful however many streams the file holds.

#include "inflating_source.h"
#include "origin.h"

#include <cstdint>
#include <deque>
#include <functional>

namespace quarrow {

class OriginMap {
public:
    // Marks come in order of output position.
    void add(const OriginMark& mark);

    // The place of the byte at output `position`. Positions asked about never
    // decrease, and none lies before the last forgetBefore(). Before any
    // mark, a position is its own file offset.
    Origin locate(std::uint64_t position);

    // No position before `position` will be asked about any more.
    void forgetBefore(std::uint64_t position);

    // For InflatingSource::setOriginListener; the map must outlive the source's reads.
    std::function<void(const OriginMark&)> listener();

    std::size_t markCount() const { return marks_.size(); }

private:
    std::deque<OriginMark> marks_;
};

// A raw run maps each byte to its own offset; a stream's bytes all map to
// the stream's start, which keeps rows that come in order in order.
Origin originAt(const OriginMark& mark, std::uint64_t position);

}  // namespace quarrow

#pragma once
// Turns positions in the output of a DecodingSource back into places in
// the file. The source reports each change of run as an OriginMark; the scan
// asks about its rows' positions later, in order, and a little behind the
// source's reading. After each read the scan tells where the rows still to
// come can begin (the row being gathered, and anything past the bytes read),
// and only the marks of those runs are kept: with one mark per read at most,
// that is a handful however many streams the file holds.

#include "base/origin.h"
#include "decode/decoding_source.h"

#include <cstdint>
#include <deque>
#include <functional>

namespace quarrow {

class OriginMap {
public:
    // Marks come in order of output position.
    void add(const OriginMark& mark);

    // The place of the byte at output `position`. Positions asked about never
    // decrease, and none was let go by forgetAllBut(). Before any mark, a
    // position is its own file offset.
    Origin locate(std::uint64_t position);

    // The positions still to be asked about are `pending` and those from
    // `next` on (pending <= next): the marks of the runs between go.
    void forgetAllBut(std::uint64_t pending, std::uint64_t next);

    // For DecodingSource::setOriginListener; the map must outlive the source's reads.
    std::function<void(const OriginMark&)> listener();

    std::size_t markCount() const { return marks_.size(); }

private:
    std::deque<OriginMark> marks_;
};

// A raw run maps each byte to its own offset; a stream's bytes all map to
// the stream's start, which keeps rows that come in order in order.
Origin originAt(const OriginMark& mark, std::uint64_t position);

}  // namespace quarrow

/*
 * Keeps the origin marks an InflatingSource reports, oldest first, and answers position queries
 * from the front of that deque. locate drops the marks whose run ended at or before the position,
 * then maps the position through the front mark. listener() captures this, so the map has to stay
 * alive while the source calls it.
 */
#include "origin_map.h"

namespace quarrow {

const char* containerKindName(ContainerKind kind)
{
    switch (kind) {
    case ContainerKind::File:
        return "file";
    case ContainerKind::Zip:
        return "zip";
    case ContainerKind::Gzip:
        return "gzip";
    case ContainerKind::Zlib:
        return "zlib";
    }
    return "file";
}

Origin originAt(const OriginMark& mark, std::uint64_t position)
{
    // Distance of the byte into the mark's run. With outputPosition 1000 and fileOffset 40,
    // position 1010 gives 10: a raw run maps it to file offset 50, and a stream maps it to offset
    // 40 with 10 as the third field.
    const std::uint64_t into = position - mark.outputPosition;
    if (!mark.inflated)
        return {mark.fileOffset + into, ContainerKind::File, 0};
    return {mark.fileOffset, mark.kind, into};
}

void OriginMap::add(const OriginMark& mark)
{
    marks_.push_back(mark);
}

Origin OriginMap::locate(std::uint64_t position)
{
    forgetBefore(position);
    // With no marks, or a position before the first one, the position stands for itself.
    if (marks_.empty() || position < marks_.front().outputPosition)
        return {position, ContainerKind::File, 0};
    return originAt(marks_.front(), position);
}

void OriginMap::forgetBefore(std::uint64_t position)
{
    // The front mark stays while it is the run holding `position`.
    while (marks_.size() > 1 && marks_[1].outputPosition <= position)
        marks_.pop_front();
}

std::function<void(const OriginMark&)> OriginMap::listener()
{
    return [this](const OriginMark& mark) { add(mark); };
}

}  // namespace quarrow

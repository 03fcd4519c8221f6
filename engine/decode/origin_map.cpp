#include "decode/origin_map.h"

#include "decode/stream_format.h"

namespace quarrow {

Origin originAt(const OriginMark& mark, std::uint64_t position)
{
    const std::uint64_t into = position - mark.outputPosition;
    if (!mark.stream)
        return {mark.fileOffset + into, nullptr, 0};
    return {mark.fileOffset, mark.stream->name, into};
}

void OriginMap::add(const OriginMark& mark)
{
    marks_.push_back(mark);
}

Origin OriginMap::locate(std::uint64_t position)
{
    // Positions only grow: the runs before the one holding it are done.
    while (marks_.size() > 1 && marks_[1].outputPosition <= position)
        marks_.pop_front();
    if (marks_.empty() || position < marks_.front().outputPosition)
        return {position, nullptr, 0};
    return originAt(marks_.front(), position);
}

void OriginMap::forgetAllBut(std::uint64_t pending, std::uint64_t next)
{
    // The run holding `pending` and the one holding `next` stay.
    while (marks_.size() > 1 && marks_[1].outputPosition <= pending)
        marks_.pop_front();
    std::size_t last = 0;  // the run holding `next`
    while (last + 1 < marks_.size() && marks_[last + 1].outputPosition <= next)
        ++last;
    if (last > 1)
        marks_.erase(marks_.begin() + 1, marks_.begin() + static_cast<std::ptrdiff_t>(last));
}

std::function<void(const OriginMark&)> OriginMap::listener()
{
    return [this](const OriginMark& mark) { add(mark); };
}

}  // namespace quarrow

#include "stores/string_store.h"

#include "base/messages.h"

#include <limits>

namespace quarrow {

void StringStore::clear()
{
    // Gives the memory back too: the next scan may be much smaller.
    texts_.clear();
    offsets_.clear();
    starts_.clear();
    lengths_.clear();
    encodings_.clear();
    charsets_.clear();
    scripts_.clear();
    kinds_.clear();
    lastContinues_ = false;
}

void StringStore::append(const FoundString& found)
{
    const bool extending = lastContinues_ && count() != 0;
    const std::uint64_t length = (extending ? lengths_.back() : 0) + std::uint64_t{found.text.size()};
    const std::size_t added = extending ? 0 : 1;
    // Room first in every column, so a refusal leaves the store as it was.
    if (length > std::numeric_limits<std::uint32_t>::max() || !texts_.grow(found.text.size(), Growth::Ample) ||
        !offsets_.grow(added, Growth::Ample) || !starts_.grow(added, Growth::Ample) ||
        !lengths_.grow(added, Growth::Ample) || !encodings_.grow(added, Growth::Ample) ||
        !charsets_.grow(added, Growth::Ample) || !scripts_.grow(added, Growth::Ample) ||
        !kinds_.grow(added, Growth::Ample))
        throw Error(std::string(messages::kUnableToInsertLine));
    if (!extending) {
        offsets_.push(found.offset);
        starts_.push(texts_.size());
        lengths_.push(0);
        encodings_.push(static_cast<std::uint8_t>(found.encoding));
        charsets_.push(found.charset);
        scripts_.push(found.script);
        kinds_.push(0);
    }
    texts_.append(found.text.data(), found.text.size());
    lengths_.back() = static_cast<std::uint32_t>(length);
    lastContinues_ = found.continues;
}

std::uint64_t StringStore::bytesHeld() const
{
    return texts_.bytesHeld() + offsets_.bytesHeld() + starts_.bytesHeld() + lengths_.bytesHeld() +
           encodings_.bytesHeld() + charsets_.bytesHeld() + scripts_.bytesHeld() + kinds_.bytesHeld();
}

}  // namespace quarrow

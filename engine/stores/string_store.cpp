/*
 * Fills and reads the columns of StringStore. append() grows every column before writing any, so
 * the columns stay aligned, and it either starts a new string or lengthens the last one when the
 * previous piece said it continues. Origins are kept only while every string so far has had one.
 * Each stream format name is stored once in containers_, and each string holds its index there in
 * one byte. beginSource() records in sources_ where each source's strings begin; sourceOf()
 * searches that list and place() uses the result.
 */
#include "stores/string_store.h"

#include "base/messages.h"

#include <algorithm>
#include <cstring>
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
    decodedOffsets_.clear();
    containerIndexes_.clear();
    // Entry 0 stays nullptr and stands for the file's own bytes, so container indexes of
    // non-stream strings are 0.
    containers_.assign(1, nullptr);
    lastContinues_ = false;
    sources_.clear();
    mappedSources_ = 0;
}

void StringStore::beginSource(std::string path, std::shared_ptr<const PlaceFinder> places)
{
    lastContinues_ = false;
    mappedSources_ += places ? 1 : 0;
    // A source without strings gives way to the next.
    if (!sources_.empty() && sources_.back().first == count()) {
        mappedSources_ -= sources_.back().places ? 1 : 0;
        sources_.pop_back();
    }
    sources_.push_back({count(), std::move(path), std::move(places)});
}

const StringSource* StringStore::sourceOf(std::size_t i) const
{
    // upper_bound finds the first source beginning past i, and the one before it holds i. With
    // sources at 0 and 5, i = 5 gives the second and i = 4 the first.
    const auto after = std::upper_bound(sources_.begin(), sources_.end(), i,
                                        [](std::size_t index, const StringSource& s) { return index < s.first; });
    return after == sources_.begin() ? nullptr : &*(after - 1);
}

FilePlace StringStore::place(std::size_t i) const
{
    const StringSource* source = sourceOf(i);
    if (!source || !source->places)
        return {};
    return source->places->placeOf(offset(i));
}

std::optional<Origin> StringStore::origin(std::size_t i) const
{
    // Strings at or past decodedOffsets_.size() came after one that had no origin, so none is kept
    // for them.
    if (i >= decodedOffsets_.size())
        return std::nullopt;
    const char* container = containers_[containerIndexes_[i]];
    return Origin{offset(i), container, container ? decodedOffsets_[i] : 0};
}

FoundString StringStore::at(std::size_t i) const
{
    FoundString found{offset(i), encoding(i), text(i)};
    found.origin = origin(i);
    found.charset = charset(i);
    found.script = script(i);
    return found;
}

void StringStore::append(const FoundString& found)
{
    // A continued piece adds to the last string rather than adding a row. For example, pieces of 3
    // and 4 bytes become one string of length 7.
    const bool extending = lastContinues_ && count() != 0;
    const std::uint64_t length = (extending ? lengths_.back() : 0) + std::uint64_t{found.text.size()};
    const std::size_t added = extending ? 0 : 1;
    // Origins are kept while every string has one, as all of a scan's do
    // when it looks inside.
    const bool placing = !extending && found.origin && decodedOffsets_.size() == count();
    std::size_t container = 0;
    if (placing && found.origin->inStream()) {
        const char* name = found.origin->streamFormat;
        while (container < containers_.size() &&
               (containers_[container] == nullptr || std::strcmp(containers_[container], name) != 0))
            ++container;
        if (container == containers_.size()) {
            // Indexes are stored as uint8_t, so 255 is the last container that fits.
            if (container > std::numeric_limits<std::uint8_t>::max())
                throw Error(std::string(messages::kUnableToInsertLine));
            containers_.push_back(name);
        }
    }
    // Room first in every column, so a refusal leaves the store as it was.
    if (length > std::numeric_limits<std::uint32_t>::max() || !texts_.grow(found.text.size(), Growth::Ample) ||
        !offsets_.grow(added, Growth::Ample) || !starts_.grow(added, Growth::Ample) ||
        !lengths_.grow(added, Growth::Ample) || !encodings_.grow(added, Growth::Ample) ||
        !charsets_.grow(added, Growth::Ample) || !scripts_.grow(added, Growth::Ample) ||
        !kinds_.grow(added, Growth::Ample) ||
        (placing && (!decodedOffsets_.grow(1, Growth::Ample) || !containerIndexes_.grow(1, Growth::Ample))))
        throw Error(std::string(messages::kUnableToInsertLine));
    if (!extending) {
        offsets_.push(found.offset);
        starts_.push(texts_.size());
        lengths_.push(0);
        encodings_.push(static_cast<std::uint8_t>(found.encoding));
        charsets_.push(found.charset);
        scripts_.push(found.script);
        kinds_.push(0);
        if (placing) {
            decodedOffsets_.push(found.origin->decodedOffset);
            containerIndexes_.push(static_cast<std::uint8_t>(container));
        }
    }
    texts_.append(found.text.data(), found.text.size());
    // New strings get 0 above and are set here, so a new string and an extended one share this one
    // write.
    lengths_.back() = static_cast<std::uint32_t>(length);
    lastContinues_ = found.continues;
}

std::uint64_t StringStore::bytesHeld() const
{
    return texts_.bytesHeld() + offsets_.bytesHeld() + starts_.bytesHeld() + lengths_.bytesHeld() +
           encodings_.bytesHeld() + decodedOffsets_.bytesHeld() + containerIndexes_.bytesHeld() +
           charsets_.bytesHeld() + scripts_.bytesHeld() + kinds_.bytesHeld();
}

}  // namespace quarrow

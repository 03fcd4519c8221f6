/*
 * Holds found strings with their text packed in texts_, alongside parallel vectors for each
 * string's file offset, start, length and encoding. A piece that follows one marked as continuing
 * is added to that last string rather than opening a new one. Because texts_ only ever grows at
 * its end, the bytes of the last string are still the tail of the buffer.
 */
#include "string_store.h"

#include "messages.h"

#include <algorithm>
#include <limits>
#include <new>

namespace quarrow {

void StringStore::clear()
{
    // Swapping with empty vectors gives the memory back, unlike clear().
    std::vector<char>().swap(texts_);
    std::vector<std::uint64_t>().swap(offsets_);
    std::vector<std::uint64_t>().swap(starts_);
    std::vector<std::uint32_t>().swap(lengths_);
    std::vector<std::uint8_t>().swap(encodings_);
    lastContinues_ = false;
}

void StringStore::append(const FoundString& found)
{
    // Needs an existing string to extend. Otherwise the piece opens a new one even when the flag
    // is set.
    const bool extending = lastContinues_ && !offsets_.empty();
    // Summed in 64 bits so a total past the 32-bit maximum is caught. Previous length 10 plus a
    // 5-byte piece gives 15.
    const std::uint64_t length = (extending ? lengths_.back() : 0) + std::uint64_t{found.text.size()};
    if (length > std::numeric_limits<std::uint32_t>::max())
        throw Error(std::string(messages::kUnableToInsertLine));
    const std::size_t textsBefore = texts_.size();
    try {
        texts_.insert(texts_.end(), found.text.begin(), found.text.end());
        if (!extending) {
            offsets_.push_back(found.offset);
            starts_.push_back(textsBefore);
            lengths_.push_back(0);
            encodings_.push_back(static_cast<std::uint8_t>(found.encoding));
        }
    } catch (const std::bad_alloc&) {
        // Back to the state before the call.
        texts_.resize(textsBefore);
        // Trims every vector to the shortest one, dropping a partly pushed entry.
        const std::size_t n = std::min({offsets_.size(), starts_.size(), lengths_.size(), encodings_.size()});
        offsets_.resize(n);
        starts_.resize(n);
        lengths_.resize(n);
        encodings_.resize(n);
        throw Error(std::string(messages::kUnableToInsertLine));
    }
    // Set after the push, so a new entry's placeholder 0 becomes its real length.
    lengths_.back() = static_cast<std::uint32_t>(length);
    // Changes only on success. A throw above leaves the previous flag in place.
    lastContinues_ = found.continues;
}

std::uint64_t StringStore::bytesHeld() const
{
    return texts_.capacity() + offsets_.capacity() * sizeof(std::uint64_t) +
           starts_.capacity() * sizeof(std::uint64_t) + lengths_.capacity() * sizeof(std::uint32_t) +
           encodings_.capacity();
}

}  // namespace quarrow

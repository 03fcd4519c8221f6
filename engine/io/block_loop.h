#pragma once
// The one loop every scan runs over its input: take a block, let the scan
// examine it, ask the sink whether to keep going. On a silent pipe or device
// it waits a slice and asks again, so a scan stays cancellable whatever its
// input does. The row scan and the strings mode differ only in what they do
// with a block.

#include "base/scan_options.h"
#include "io/block_reader.h"
#include "io/byte_source.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarrow::detail {

// Bytes already in memory, handed out in blocks as a BlockReader hands out a
// source's, without a copy.
class MemoryBlocks {
public:
    MemoryBlocks(std::string_view bytes, std::size_t blockSize)
        : bytes_(bytes), blockSize_(std::max<std::size_t>(blockSize, 1))
    {
    }

    std::size_t next(const std::uint8_t*& bytes)
    {
        const std::size_t n = std::min(blockSize_, bytes_.size() - at_);
        bytes = reinterpret_cast<const std::uint8_t*>(bytes_.data()) + at_;
        at_ += n;
        return n;
    }

    void waitReadable(int) {}
    bool blockBeginsApart() const { return false; }

private:
    std::string_view bytes_;
    std::size_t blockSize_;
    std::size_t at_ = 0;
};

enum class BlocksEnd { EndOfInput, Stopped, Cancelled };

// Hands every block of `blocks` (a BlockReader or MemoryBlocks) to
// `examine(bytes, n, at)`, `at` being the offset of the block's first byte,
// until the input ends, `examine` answers false (a line limit: the loop
// ends Stopped) or the sink answers false to keepGoing(progress) (Cancelled).
// The loop counts progress.bytesRead; `examine` fills in the rest of
// `progress` for the sink to see.
template <typename Blocks, typename Sink, typename Examine>
BlocksEnd runBlocks(Blocks& blocks, ScanProgress& progress, Sink& sink, Examine&& examine)
{
    for (;;) {
        const std::uint8_t* bytes = nullptr;
        const std::size_t got = blocks.next(bytes);
        if (got == 0)
            return BlocksEnd::EndOfInput;
        if (got == ByteSource::kNotReady) {
            blocks.waitReadable(kWaitSliceMs);
            if (!sink.keepGoing(progress))
                return BlocksEnd::Cancelled;
            continue;
        }
        const std::uint64_t at = progress.bytesRead;
        progress.bytesRead += got;
        if (!examine(bytes, got, at))
            return BlocksEnd::Stopped;
        if (!sink.keepGoing(progress))
            return BlocksEnd::Cancelled;
    }
}

}  // namespace quarrow::detail

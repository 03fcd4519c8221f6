#pragma once
// A kind of run found apart from the single-byte and UTF-16 tracks, which
// share one bulk loop: GNU's UTF-8 (-U) and 32-bit (-e L, -e B) runs, and the
// runs of a named character encoding. Each is fed the same blocks and hands
// its strings to the same receiver, so the merge can order them all.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quarrow::detail {

class RunFinder {
public:
    virtual ~RunFinder() = default;

    // Bytes [position, position + n) of the input, in order.
    virtual void feed(const std::uint8_t* bytes, std::size_t n, std::uint64_t position) = 0;

    // The input ended: the open runs end here.
    virtual void finish() = 0;

    // The bytes from `position` on (the next fed) come from another place:
    // the open runs end here, as at the end, and the bytes after are looked
    // at afresh.
    virtual void cut(std::uint64_t position) = 0;

    // Where the earliest string still to come from this finder can start,
    // nullopt when none is open.
    virtual std::optional<std::uint64_t> firstOpen() const = 0;

    // True when its strings come in order of offset (one alignment).
    virtual bool inOrder() const = 0;
};

}  // namespace quarrow::detail

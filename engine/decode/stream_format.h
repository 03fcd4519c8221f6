#pragma once
// Everything the engine knows about one compressed stream format: the two
// bytes its streams open with, the closer look at a would-be header, the
// decoder and the name. Each format is one file, formats/<name>.cpp, that
// defines one StreamFormat; the table in stream_formats.cpp lists them, and
// the stream-start finders, the decoding source and the origins' container
// names read nothing else. A new format is one such file and one line there.

#include "decode/stream_decoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace quarrow {

// A test on the first two bytes of a would-be stream, taken as one number
// with the first byte high: cheap enough for every position of a file, and
// written as data so the finders can test many positions at once. The pair
// passes when (pair & mask) == value and, with a divisor, pair is a multiple
// of it.
struct OpeningPair {
    // `divisor`: 0 for none, else odd, which the multiple test below needs.
    constexpr OpeningPair(std::uint16_t pairMask, std::uint16_t pairValue, std::uint16_t pairDivisor = 0)
        : mask(pairMask), value(pairValue), divisor(pairDivisor),
          inverse(inverseOf(pairDivisor == 0 ? 1 : pairDivisor)),
          bound(static_cast<std::uint16_t>(0xffff / (pairDivisor == 0 ? 1 : pairDivisor)))
    {
    }

    // A multiple of an odd d times d's inverse mod 2^16 is at most 65535 / d,
    // and no other number is: the test needs no division, so it is as cheap
    // at every candidate as in the finders' vectors.
    constexpr bool matches(unsigned pair) const
    {
        return (pair & mask) == value && ((pair * inverse) & 0xffff) <= bound;
    }

    std::uint16_t mask;
    std::uint16_t value;
    std::uint16_t divisor;
    std::uint16_t inverse;  // of the divisor mod 2^16 (1 without one)
    std::uint16_t bound;    // 65535 / divisor (65535 without one)

private:
    // By Newton's steps, each doubling the bits that are right.
    static constexpr std::uint16_t inverseOf(std::uint16_t d)
    {
        std::uint32_t x = d;
        for (int i = 0; i < 4; ++i)
            x = (x * (2 - d * x)) & 0xffff;
        return static_cast<std::uint16_t>(x);
    }
};

struct StreamFormat {
    // The container the records name: "zip", "gzip"...
    const char* name;
    OpeningPair opening;
    // Asked once the opening pair passed: whether the `available` bytes at
    // `bytes` (at least the pair) open a stream by its header's fixed
    // fields. Answers where the compressed data begins, counted from `bytes`
    // (0 when the decoder takes the header too), or nothing.
    std::optional<std::size_t> (*header)(const std::uint8_t* bytes, std::size_t available);
    // The bytes from a stream's first byte that never start another stream:
    // a broken stream that cannot resume at a block is looked at afresh past
    // them.
    std::size_t headerBytes;
    // A decoder for streams of this format, not yet begun.
    std::unique_ptr<StreamDecoder> (*makeDecoder)();
};

// Every format looked for, in the order they are tried at one position.
std::span<const StreamFormat* const> streamFormats();

// Whether the pair of bytes at `p` passes some format's opening test.
bool pairMayOpen(const std::uint8_t* p);

}  // namespace quarrow

#pragma once
// A whole deflate stream that lies in memory, inflated at once with Intel's
// ISA-L (igzip), two to three times zlib's speed. It only answers when the
// stream ended cleanly and its check value matched: any other stream is
// left to zlib, whose handling of damage is the reference, so the fast path
// never decides what a damaged stream gives.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace quarrow {

enum class DeflateWrapping;

// The check a raw deflate stream is held to: a zip member's CRC-32 and size,
// from its local header or from the data descriptor after its data.
struct DeflateCheck {
    bool inDescriptor = false;
    std::uint32_t crc = 0;
    std::optional<std::uint32_t> size;  // in the local header, where it is not a zip64 mark
};

class WholeStreamInflater {
public:
    WholeStreamInflater();
    ~WholeStreamInflater();
    WholeStreamInflater(const WholeStreamInflater&) = delete;
    WholeStreamInflater& operator=(const WholeStreamInflater&) = delete;

    struct Inflated {
        const std::uint8_t* bytes;
        std::size_t size;
        std::size_t streamEnd;  // the stream's length in the input
        std::size_t lookedAt;   // input read to answer, the data descriptor after the stream included
    };

    // Inflates the stream whose first `headSize` bytes are at `head` and
    // whose others follow at `in`; streamEnd counts from `in`. Nothing when
    // it is damaged, does not end within the `inSize` bytes at `in`, gives
    // more than `maxOutput` bytes, or fails its check (a raw stream without
    // `check` is never answered).
    std::optional<Inflated> inflate(DeflateWrapping wrapping, const std::optional<DeflateCheck>& check,
                                    const std::uint8_t* head, std::size_t headSize, const std::uint8_t* in,
                                    std::size_t inSize, std::size_t maxOutput);

    // The most output one stream may give here: the decoded bytes wait
    // whole until their check is known, so larger streams stream with zlib.
    static constexpr std::size_t kMaxOutput = std::size_t{4} << 20;

private:
    struct State;
    std::unique_ptr<State> state_;
    std::unique_ptr<std::uint8_t[]> output_;
};

}  // namespace quarrow

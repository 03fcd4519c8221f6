#pragma once
// GNU strings' -e L and -e B runs: 32-bit units, little- or big-endian, whose
// value is an accepted byte (its other three bytes zero), at any byte offset.
// The four alignments cannot overlap: a unit that is a character has a zero
// byte where a unit one to three bytes on would need its character.

#include "strings/run_finder.h"
#include "strings/strings_tracks.h"

#include <array>
#include <memory>

namespace quarrow::detail {

class Wide32Finder final : public RunFinder {
public:
    Wide32Finder(StringEncoding encoding, const std::array<std::uint8_t, 256>& accepted, std::uint64_t minLength,
                 RunReceiver& receiver, std::size_t pieceLength, bool piecesStandAlone);

    void feed(const std::uint8_t* bytes, std::size_t n, std::uint64_t position) override;
    void finish() override;
    void cut(std::uint64_t position) override;
    std::optional<std::uint64_t> firstOpen() const override;
    bool inOrder() const override { return false; }

private:
    bool bigEndian_;
    std::array<std::uint8_t, 256> accepted_;
    std::array<std::unique_ptr<StringTrack>, 4> tracks_;  // by unit offset modulo 4
    std::uint32_t last_ = 0;  // the last four bytes, the latest lowest
    std::uint64_t seen_ = 0;
    std::uint64_t unitsFrom_ = 4;  // the first unit ends with this many bytes seen
};

}  // namespace quarrow::detail

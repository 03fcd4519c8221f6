#include "strings/wide32_finder.h"

namespace quarrow::detail {

Wide32Finder::Wide32Finder(StringEncoding encoding, const std::array<std::uint8_t, 256>& accepted,
                           std::uint64_t minLength, RunReceiver& receiver, std::size_t pieceLength,
                           bool piecesStandAlone)
    : bigEndian_(encoding == StringEncoding::Utf32Be), accepted_(accepted)
{
    for (auto& track : tracks_)
        track = std::make_unique<StringTrack>(encoding, minLength, receiver, pieceLength, piecesStandAlone);
}

void Wide32Finder::feed(const std::uint8_t* bytes, std::size_t n, std::uint64_t position)
{
    for (std::size_t i = 0; i < n; ++i) {
        last_ = (last_ << 8) | bytes[i];
        if (++seen_ < unitsFrom_)
            continue;
        // The unit of the last four bytes; read in its byte order.
        const std::uint32_t value =
            bigEndian_ ? last_ : __builtin_bswap32(last_);
        const std::uint64_t unit = position + i - 3;
        StringTrack& track = *tracks_[unit & 3];
        if (value < 256 && accepted_[value])
            track.appendChar(static_cast<std::uint8_t>(value), unit);
        else
            track.close();
    }
}

void Wide32Finder::finish()
{
    for (auto& track : tracks_)
        track->close();
}

void Wide32Finder::cut(std::uint64_t)
{
    finish();
    // A unit with bytes on both sides is no character.
    unitsFrom_ = seen_ + 4;
}

std::optional<std::uint64_t> Wide32Finder::firstOpen() const
{
    // A run may still start at the unit whose last bytes are yet to come.
    std::optional<std::uint64_t> first = seen_ >= 3 ? seen_ - 3 : 0;
    for (const auto& track : tracks_) {
        if (track->open() && (!first || track->pieceStart() < *first))
            first = track->pieceStart();
    }
    return first;
}

}  // namespace quarrow::detail

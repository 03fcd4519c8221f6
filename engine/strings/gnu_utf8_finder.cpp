/*
 * Finds GNU -U runs either one byte at a time or in 64-byte blocks, and every path appends to the
 * same StringTrack. feed picks the AVX-512, AVX2 or portable block masks, or the plain loop. The
 * plain loop classifies each byte through classes_. It holds a lead byte and its continuations in
 * pending_ until the sequence is whole, then appends it as one character. It closes the run when a
 * sequence breaks, or when sequences are not text. The track hands each finished piece back
 * through receive, which marks the first piece opening where a reported run was ended by a broken
 * sequence. finish drops a pending sequence and closes the run; cut also clears skip_ and cutAt_.
 */
#include "strings/gnu_utf8_finder.h"

#include "strings/gnu_utf8_loop.h"

namespace quarrow::detail {
namespace {

// One table lookup per byte sets that byte's bit in each of the five masks; as on the vector
// paths, bytes of 128 and up are never accepted.
struct PortableUtf8Blocks {
    // Bit 0: accepted; 1: continuation; 2, 3, 4: lead of two, three, four.
    std::array<std::uint8_t, 256> flags{};

    explicit PortableUtf8Blocks(const std::array<std::uint8_t, 256>& accepted)
    {
        for (int b = 0; b < 256; ++b) {
            const auto i = static_cast<std::size_t>(b);
            flags[i] = static_cast<std::uint8_t>((b < 128 && accepted[i] ? 1 : 0) | (b >= 0x80 && b < 0xc0 ? 2 : 0) |
                                                 (b >= 0xc0 && b < 0xe0 ? 4 : 0) | (b >= 0xe0 && b < 0xf0 ? 8 : 0) |
                                                 (b >= 0xf0 ? 16 : 0));
        }
    }

    Utf8BlockMasks masks(const std::uint8_t* p) const
    {
        Utf8BlockMasks m;
        for (int i = 0; i < 64; ++i) {
            const std::uint64_t f = flags[p[i]];
            const std::uint64_t bit = std::uint64_t{1} << i;
            m.accepted |= (f & 1) ? bit : 0;
            m.continuation |= (f & 2) ? bit : 0;
            m.lead2 |= (f & 4) ? bit : 0;
            m.lead3 |= (f & 8) ? bit : 0;
            m.lead4 |= (f & 16) ? bit : 0;
        }
        return m;
    }
};

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
void gnuUtf8FeedAvx2(GnuUtf8Finder& finder, const std::uint8_t* bytes, std::size_t n, std::uint64_t position);
void gnuUtf8FeedAvx512(GnuUtf8Finder& finder, const std::uint8_t* bytes, std::size_t n, std::uint64_t position);
#endif

GnuUtf8Finder::GnuUtf8Finder(const std::array<std::uint8_t, 256>& accepted, bool sequencesAreText,
                             std::uint64_t minLength, RunReceiver& receiver, std::size_t pieceLength,
                             bool piecesStandAlone, ScanPath path)
    : accepted_(accepted),
      sequencesAreText_(sequencesAreText),
      path_(path),
      receiver_(receiver),
      track_(StringEncoding::Utf8, minLength, *this, pieceLength, piecesStandAlone)
{
    // Bytes 0x80-0xbf are left at 0 (Breaks), so a continuation byte outside a sequence ends the
    // run.
    for (int b = 0; b < 128; ++b)
        classes_[static_cast<std::size_t>(b)] = accepted[static_cast<std::size_t>(b)] ? Ascii : Breaks;
    for (int b = 0xc0; b < 256; ++b)
        classes_[static_cast<std::size_t>(b)] = b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
}

void GnuUtf8Finder::receive(const FoundString& piece)
{
    // The track calls this for each finished piece; only the first piece that opens at the byte
    // which broke a reported run is marked, and the mark is then dropped.
    if (cutAt_ && piece.offset == *cutAt_) {
        FoundString marked = piece;
        marked.afterCutSequence = true;
        cutAt_.reset();
        receiver_.receive(marked);
        return;
    }
    receiver_.receive(piece);
}

void GnuUtf8Finder::sequenceBroken(std::uint64_t cutAt)
{
    pendingNeed_ = 0;
    // Only a run long enough to be reported leaves a mark; a shorter one just ends.
    const bool reported = track_.open() && track_.length() >= track_.minLength();
    track_.close();
    if (reported)
        cutAt_ = cutAt;
}

void GnuUtf8Finder::continueSequence(std::uint8_t c, std::uint64_t at)
{
    // The byte that broke the sequence is examined afresh: it may be accepted ASCII, another lead,
    // or a break.
    if ((c & 0xc0) != 0x80) {
        sequenceBroken(at);
        examine(c, at);
        return;
    }
    pending_[pendingLength_++] = c;
    if (pendingLength_ < pendingNeed_)
        return;
    pendingNeed_ = 0;
    // With sequences as text, the whole sequence is one character at its lead's offset; otherwise
    // a complete sequence ends the run like a break.
    if (sequencesAreText_)
        track_.appendSequence(pending_, static_cast<std::size_t>(pendingLength_), pendingStart_);
    else
        track_.close();
}

void GnuUtf8Finder::examine(std::uint8_t c, std::uint64_t at)
{
    const std::uint8_t cls = classes_[c];
    if (cls == Ascii) {
        track_.appendChar(c, at);
    } else if (cls == Breaks) {
        track_.close();
    } else {
        pending_[0] = c;
        pendingLength_ = 1;
        // The lead is held, not appended, and the run stays open until the sequence completes or
        // breaks; for example, 0xe2 sets need 3 and waits for two continuation bytes.
        pendingNeed_ = cls;
        pendingStart_ = at;
    }
}

void GnuUtf8Finder::feedReference(const std::uint8_t* bytes, std::size_t n, std::uint64_t position)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (pendingNeed_ != 0)
            continueSequence(bytes[i], position + i);
        else
            examine(bytes[i], position + i);
    }
    track_.keepBorrowed();
}

void GnuUtf8Finder::feed(const std::uint8_t* bytes, std::size_t n, std::uint64_t position)
{
    switch (path_) {
    case ScanPath::Reference:
        feedReference(bytes, n, position);
        return;
    case ScanPath::Avx512:
#if defined(__x86_64__) || defined(__i386__)
        // AVX-512 falls back to AVX2 when unsupported, and then to the portable masks; on other
        // processors both vector cases end there.
        if (scanPathSupported(ScanPath::Avx512)) {
            gnuUtf8FeedAvx512(*this, bytes, n, position);
            return;
        }
#endif
        [[fallthrough]];
    case ScanPath::Avx2:
#if defined(__x86_64__) || defined(__i386__)
        if (scanPathSupported(ScanPath::Avx2)) {
            gnuUtf8FeedAvx2(*this, bytes, n, position);
            return;
        }
#endif
        break;
    case ScanPath::Portable:
        break;
    }
    feedFast(bytes, n, position, PortableUtf8Blocks(accepted_));
}

void GnuUtf8Finder::finish()
{
    // A sequence cut by the end of the input: its lead is no character.
    pendingNeed_ = 0;
    track_.close();
}

void GnuUtf8Finder::cut(std::uint64_t)
{
    // Unlike finish, cut also drops skip_ and cutAt_, so nothing from the bytes before the cut
    // carries over to the bytes after it.
    finish();
    skip_ = 0;
    cutAt_.reset();
}

std::optional<std::uint64_t> GnuUtf8Finder::firstOpen() const
{
    if (track_.open())
        return track_.pieceStart();
    // A pending lead may still become a character and open a run at its own offset.
    if (pendingNeed_ != 0)
        return pendingStart_;
    return std::nullopt;
}

}  // namespace quarrow::detail

#pragma once
// GNU strings' -U runs: single bytes in which a UTF-8 sequence counts as one
// character, however it decodes. A sequence is a lead byte of 0xc0 or more
// (0xc0-0xdf two bytes long, 0xe0-0xef three, 0xf0-0xff four) followed by
// its continuation bytes (0x80-0xbf); overlong forms, surrogates and values
// past U+10FFFF count like any other. A lead byte whose sequence breaks off
// is no character, and the byte that broke it is examined afresh. With
// -U invalid every sequence ends a run instead.

#include "base/scan_options.h"
#include "strings/run_finder.h"
#include "strings/strings_tracks.h"

#include <array>
#include <optional>

namespace quarrow::detail {

class GnuUtf8Finder final : public RunFinder, private RunReceiver {
public:
    // accepted: the ASCII characters (bytes of 128 and up are ignored).
    // path: the loop that examines the bytes (Reference is the plain one).
    GnuUtf8Finder(const std::array<std::uint8_t, 256>& accepted, bool sequencesAreText, std::uint64_t minLength,
                  RunReceiver& receiver, std::size_t pieceLength, bool piecesStandAlone, ScanPath path);

    void feed(const std::uint8_t* bytes, std::size_t n, std::uint64_t position) override;
    void finish() override;
    void cut(std::uint64_t position) override;
    std::optional<std::uint64_t> firstOpen() const override;
    bool inOrder() const override { return true; }

    // The plain per-byte loop the fast ones must agree with.
    void feedReference(const std::uint8_t* bytes, std::size_t n, std::uint64_t position);

    // The bulk loop (gnu_utf8_loop.h), 64 bytes a step, over the masks a
    // Blocks type gives; what it cannot take whole goes to the plain loop.
    template <typename Blocks>
    void feedFast(const std::uint8_t* bytes, std::size_t n, std::uint64_t position, const Blocks& blocks);

    const std::array<std::uint8_t, 256>& accepted() const { return accepted_; }

private:
    enum Class : std::uint8_t { Breaks = 0, Ascii = 1 };  // 2, 3, 4: lead of a sequence that long

    void receive(const FoundString& piece) override;
    void examine(std::uint8_t c, std::uint64_t at);
    void continueSequence(std::uint8_t c, std::uint64_t at);
    void sequenceBroken(std::uint64_t cutAt);

    template <typename Blocks>
    void fastBlock(const std::uint8_t* p, std::uint64_t at, const Blocks& blocks);
    void closeAt(const std::uint8_t* p, int e, std::uint64_t validLeads, std::uint64_t at);

    std::array<std::uint8_t, 256> accepted_{};
    std::array<std::uint8_t, 256> classes_{};
    bool sequencesAreText_;
    ScanPath path_;
    int skip_ = 0;  // bytes at the next block's start the fast loop already took
    RunReceiver& receiver_;
    StringTrack track_;
    std::uint8_t pending_[4] = {};
    int pendingLength_ = 0;
    int pendingNeed_ = 0;  // 0: no sequence under way
    std::uint64_t pendingStart_ = 0;
    std::optional<std::uint64_t> cutAt_;  // a run opening here follows a broken sequence
};

}  // namespace quarrow::detail

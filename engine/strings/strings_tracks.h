#pragma once
// The state of a strings scan between bytes. A track follows the runs of one
// encoding at one alignment: single bytes, or UTF-16 units starting at even or
// at odd offsets (the two cannot overlap: a unit with a zero low byte is never
// a character). Every inner loop drives the same tracks, so they cannot
// disagree on where a run starts or ends.

#include "strings/found_string.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace quarrow::detail {

class StringTrack;

// Receives the finished runs and the pieces of long runs.
class RunReceiver {
public:
    virtual ~RunReceiver() = default;
    virtual void receive(const StringTrack& track, const FoundString& piece) = 0;
};

class StringTrack {
public:
    // pieceLength: the most characters held before a piece of a long run is
    // passed on. Pieces that stand alone are strings of their own (continues
    // is false on each); otherwise they are parts of one string.
    StringTrack(StringEncoding encoding, std::uint64_t minLength, RunReceiver& receiver,
                std::size_t pieceLength = kStringPieceLength, bool piecesStandAlone = false)
        : encoding_(encoding),
          width_(encoding == StringEncoding::Single ? 1 : 2),
          minLength_(minLength),
          pieceLength_(pieceLength),
          piecesStandAlone_(piecesStandAlone),
          receiver_(receiver)
    {
    }

    StringEncoding encoding() const { return encoding_; }
    std::uint64_t minLength() const { return minLength_; }
    bool open() const { return open_; }
    std::uint64_t runStart() const { return runStart_; }
    // Where the part of the run not yet passed on starts.
    std::uint64_t pieceStart() const { return pieceStart_; }

    void openAt(std::uint64_t offset)
    {
        open_ = true;
        runStart_ = pieceStart_ = offset;
        length_ = 0;
        text_.clear();
        borrowed_ = nullptr;
        borrowedLength_ = 0;
    }

    void appendChar(std::uint8_t c, std::uint64_t offset)
    {
        if (!open_)
            openAt(offset);
        keepBorrowed();
        text_.push_back(static_cast<char>(c));
        ++length_;
        if (text_.size() >= pieceLength_) [[unlikely]]
            pieceFull();
    }

    // Appends characters that follow one another in the block being fed
    // (single bytes). While the run stays in that block its text is not
    // copied: it is only pointed at, until keepBorrowed().
    void appendRange(const std::uint8_t* chars, std::size_t count)
    {
        const auto* from = reinterpret_cast<const char*>(chars);
        if (text_.empty() && borrowedLength_ + count < pieceLength_ &&
            (borrowed_ == nullptr || borrowed_ + borrowedLength_ == from)) {
            if (borrowed_ == nullptr)
                borrowed_ = from;
            borrowedLength_ += count;
            length_ += count;
            return;
        }
        keepBorrowed();
        while (count > 0) {
            const std::size_t room = pieceLength_ > text_.size() ? pieceLength_ - text_.size() : 1;
            const std::size_t take = count < room ? count : room;
            text_.append(from, take);
            length_ += take;
            from += take;
            count -= take;
            if (text_.size() >= pieceLength_)
                pieceFull();
        }
    }

    // Copies a text still pointed at in the block: called before the block's
    // bytes go away.
    void keepBorrowed()
    {
        if (borrowed_ == nullptr)
            return;
        text_.append(borrowed_, borrowedLength_);
        borrowed_ = nullptr;
        borrowedLength_ = 0;
    }

    // The run ends here: reported when long enough, forgotten otherwise.
    void close()
    {
        if (!open_)
            return;
        open_ = false;
        if (length_ >= minLength_) {
            const std::string_view text = borrowed_ ? std::string_view(borrowed_, borrowedLength_) : text_;
            // A stand-alone piece ends each string; nothing is left to say.
            if (!(piecesStandAlone_ && text.empty() && length_ > 0))
                receiver_.receive(*this, {pieceStart_, encoding_, text, false});
        }
        borrowed_ = nullptr;
        borrowedLength_ = 0;
    }

private:
    void pieceFull()
    {
        // A run shorter than the minimum so far may still be dropped.
        if (length_ < minLength_)
            return;
        receiver_.receive(*this, {pieceStart_, encoding_, text_, !piecesStandAlone_});
        pieceStart_ += text_.size() * width_;
        text_.clear();
    }

    StringEncoding encoding_;
    std::uint64_t width_;
    std::uint64_t minLength_;
    std::size_t pieceLength_;
    bool piecesStandAlone_;
    RunReceiver& receiver_;
    bool open_ = false;
    std::uint64_t runStart_ = 0;
    std::uint64_t pieceStart_ = 0;
    std::uint64_t length_ = 0;
    std::string text_;
    const char* borrowed_ = nullptr;  // the text, while it is all in the block being fed
    std::size_t borrowedLength_ = 0;
};

// All tracks of one scan plus the byte before the current block (a UTF-16
// unit can straddle two reads).
struct StringTracks {
    std::array<std::uint8_t, 256> accepted{};  // 1 for an accepted byte; all are below 128
    StringTrack* single = nullptr;             // null when the encoding is not wanted
    StringTrack* le[2] = {nullptr, nullptr};   // by parity of the unit's offset
    StringTrack* be[2] = {nullptr, nullptr};
    std::uint64_t position = 0;  // offset of the next byte
    bool hasPrevious = false;
    std::uint8_t previous = 0;

    void closeAll()
    {
        for (StringTrack* t : {single, le[0], le[1], be[0], be[1]}) {
            if (t)
                t->close();
        }
    }
};

// Examines bytes [0, n) of a block that starts at tracks.position and
// advances it by n.
using StringsFeed = void (*)(StringTracks&, const std::uint8_t*, std::size_t);

void stringsFeedReference(StringTracks& tracks, const std::uint8_t* bytes, std::size_t n);
void stringsFeedPortable(StringTracks& tracks, const std::uint8_t* bytes, std::size_t n);
#if defined(__x86_64__) || defined(__i386__)
void stringsFeedAvx2(StringTracks& tracks, const std::uint8_t* bytes, std::size_t n);
#endif

StringsFeed stringsFeedFor(ScanPath path);

}  // namespace quarrow::detail

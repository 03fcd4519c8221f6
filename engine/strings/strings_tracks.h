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

// Receives the finished runs and the pieces of long runs.
class RunReceiver {
public:
    virtual ~RunReceiver() = default;
    virtual void receive(const FoundString& piece) = 0;
};

class StringTrack {
public:
    // pieceLength: the most characters held before a piece of a long run is
    // passed on. Pieces that stand alone are strings of their own (continues
    // is false on each); otherwise they are parts of one string.
    StringTrack(StringEncoding encoding, std::uint64_t minLength, RunReceiver& receiver,
                std::size_t pieceLength = kStringPieceLength, bool piecesStandAlone = false)
        : encoding_(encoding),
          width_(fileBytesPerTextByte(encoding)),
          minLength_(minLength),
          pieceLength_(pieceLength),
          piecesStandAlone_(piecesStandAlone),
          receiver_(receiver)
    {
    }

    // From now on, runs none of whose bytes is marked in `table` are not
    // reported, unless part of the run was passed on already as a piece.
    // The table must outlive the track; null reports every run.
    void keepOnlyRunsHolding(const std::array<std::uint8_t, 256>* table) { holding_ = table; }
    const std::array<std::uint8_t, 256>* holding() const { return holding_; }

    StringEncoding encoding() const { return encoding_; }
    std::uint64_t minLength() const { return minLength_; }
    bool open() const { return open_; }
    std::uint64_t length() const { return length_; }  // characters of the open run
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

    // Appends one character of several bytes (a UTF-8 sequence, as found).
    void appendSequence(const std::uint8_t* bytes, std::size_t count, std::uint64_t offset)
    {
        if (!open_)
            openAt(offset);
        keepBorrowed();
        text_.append(reinterpret_cast<const char*>(bytes), count);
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

    // Appends `count` bytes that hold `characters` characters (UTF-8 as
    // found, sequences whole), pointed at like appendRange while the run
    // stays in the block. Appends nothing and answers false when they would
    // fill the piece: the caller then appends them a character at a time.
    bool appendBytes(const std::uint8_t* bytes, std::size_t count, std::uint64_t characters)
    {
        if (text_.size() + borrowedLength_ + count >= pieceLength_)
            return false;
        const auto* from = reinterpret_cast<const char*>(bytes);
        if (text_.empty() && (borrowed_ == nullptr || borrowed_ + borrowedLength_ == from)) {
            if (borrowed_ == nullptr)
                borrowed_ = from;
            borrowedLength_ += count;
        } else {
            keepBorrowed();
            text_.append(from, count);
        }
        length_ += characters;
        return true;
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

    // A whole run the caller found between two non-characters: what
    // openAt(), appendRange() and close() do, without going through the
    // track's state while the run is one piece.
    void report(const std::uint8_t* chars, std::size_t count, std::uint64_t offset)
    {
        if (count < minLength_)
            return;
        if (holding_ && count < pieceLength_ && !holdsMarked(chars, count))
            return;
        reportHolding(chars, count, offset);
    }

    // report() for a run the caller has seen to hold a marked byte, or for
    // a track that keeps every run.
    void reportHolding(const std::uint8_t* chars, std::size_t count, std::uint64_t offset)
    {
        if (count < minLength_)
            return;
        if (count >= pieceLength_) [[unlikely]] {
            openAt(offset);
            appendRange(chars, count);
            close();
            return;
        }
        receiver_.receive({offset, encoding_, std::string_view(reinterpret_cast<const char*>(chars), count), false});
    }

    // The run ends here: reported when long enough, forgotten otherwise.
    void close()
    {
        if (!open_)
            return;
        open_ = false;
        if (length_ >= minLength_) {
            const std::string_view text = borrowed_ ? std::string_view(borrowed_, borrowedLength_) : text_;
            const bool wanted = !holding_ || pieceStart_ != runStart_ ||
                                holdsMarked(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
            // A stand-alone piece ends each string; nothing is left to say.
            if (wanted && !(piecesStandAlone_ && text.empty() && length_ > 0))
                receiver_.receive({pieceStart_, encoding_, text, false});
        }
        borrowed_ = nullptr;
        borrowedLength_ = 0;
    }

private:
    bool holdsMarked(const std::uint8_t* chars, std::size_t count) const
    {
        const std::array<std::uint8_t, 256>& marked = *holding_;
        for (std::size_t i = 0; i < count; ++i) {
            if (marked[chars[i]])
                return true;
        }
        return false;
    }

    void pieceFull()
    {
        // A run shorter than the minimum so far may still be dropped.
        if (length_ < minLength_)
            return;
        receiver_.receive({pieceStart_, encoding_, text_, !piecesStandAlone_});
        pieceStart_ += text_.size() * width_;
        text_.clear();
    }

    StringEncoding encoding_;
    std::uint64_t width_;
    std::uint64_t minLength_;
    std::size_t pieceLength_;
    bool piecesStandAlone_;
    RunReceiver& receiver_;
    const std::array<std::uint8_t, 256>* holding_ = nullptr;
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
    // 1 for an accepted byte; bytes of 128 and up only for GNU's -e S, which
    // the AVX2 path leaves to the portable one (the AVX-512 one takes them).
    std::array<std::uint8_t, 256> accepted{};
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
void stringsFeedAvx512(StringTracks& tracks, const std::uint8_t* bytes, std::size_t n);
#endif

StringsFeed stringsFeedFor(ScanPath path);

}  // namespace quarrow::detail

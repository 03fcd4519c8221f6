#include "strings/strings_scan.h"

#include "base/char_filter.h"
#include "io/block_loop.h"
#include "io/byte_source.h"
#include "strings/strings_tracks.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace quarrow {

const char* stringEncodingName(StringEncoding encoding)
{
    switch (encoding) {
    case StringEncoding::Single:
        return "s";
    case StringEncoding::Utf16Le:
        return "l";
    case StringEncoding::Utf16Be:
        return "b";
    }
    return "?";
}

namespace detail {

// The strings mode's loop for each path, from the slowest. The run finder
// has no AVX-512 loop of its own: reading the masks is not where its time
// goes, so the AVX2 loop serves that path too.
constexpr PathLoop<StringsFeed> kStringsFeeds[] = {
    {ScanPath::Reference, stringsFeedReference},
    {ScanPath::Portable, stringsFeedPortable},
#if defined(__x86_64__) || defined(__i386__)
    {ScanPath::Avx2, stringsFeedAvx2},
#endif
};

StringsFeed stringsFeedFor(ScanPath path)
{
    return loopFor(path, kStringsFeeds);
}

}  // namespace detail

std::vector<ScanPath> stringsLoopPaths()
{
    std::vector<ScanPath> paths;
    for (const PathLoop<detail::StringsFeed>& entry : supportedLoops(detail::kStringsFeeds))
        paths.push_back(entry.path);
    return paths;
}

namespace {

// With several tracks, runs wait in the merge at most this many input bytes
// before the ones that can no longer be preceded are passed on.
constexpr std::size_t kMergeStep = 64 * 1024;

// One track: every run goes straight to the sink, already in offset order.
class DirectReceiver final : public detail::RunReceiver {
public:
    explicit DirectReceiver(StringSink& sink) : sink_(sink) {}
    void receive(const detail::StringTrack&, const FoundString& piece) override
    {
        sink_.found(piece);
        if (!piece.continues)
            ++found_;
    }
    void watch(std::vector<const detail::StringTrack*>) {}
    void settle(bool) {}
    std::int64_t foundCount() const { return found_; }
    std::optional<std::uint64_t> firstHeldOffset() const { return std::nullopt; }

private:
    StringSink& sink_;
    std::int64_t found_ = 0;
};

// Several tracks: a string is held until no open run of another track can
// start before it, then passed on in order of (offset, s-l-b). With several
// encodings long runs come in stand-alone pieces, so what is held spans at
// most a piece's bytes; the pieces of one encoding's run share no offset
// range with any other run, so they stay together.
class MergingReceiver final : public detail::RunReceiver {
public:
    explicit MergingReceiver(StringSink& sink) : sink_(sink) {}

    void watch(std::vector<const detail::StringTrack*> tracks) { tracks_ = std::move(tracks); }

    void receive(const detail::StringTrack&, const FoundString& piece) override
    {
        held_.push_back({piece.offset, encodingRank(piece.encoding), piece.encoding, texts_.size(),
                         piece.text.size(), piece.continues});
        texts_.append(piece.text);
        if (held_.size() == 1 || held_.back().key() < firstHeld_)
            firstHeld_ = held_.back().key();
    }

    // Passes on what can no longer be preceded; everything at the end.
    void settle(bool atEnd)
    {
        if (held_.empty())
            return;
        std::optional<Key> firstOpen;
        if (!atEnd) {
            for (const detail::StringTrack* track : tracks_) {
                if (track->open()) {
                    const Key key{track->pieceStart(), encodingRank(track->encoding())};
                    if (!firstOpen || key < *firstOpen)
                        firstOpen = key;
                }
            }
        }
        // Nothing can go yet: leave the held runs as they are (a long run of
        // one encoding can hold many short ones of another).
        if (firstOpen && *firstOpen < firstHeld_)
            return;
        std::stable_sort(held_.begin(), held_.end(),
                         [](const Held& a, const Held& b) { return a.key() < b.key(); });
        std::size_t passed = 0;
        for (; passed < held_.size(); ++passed) {
            const Held& h = held_[passed];
            if (firstOpen && *firstOpen < h.key())
                break;
            sink_.found({h.offset, h.encoding, std::string_view(texts_).substr(h.textStart, h.textLength),
                         h.continues});
            if (!h.continues)
                ++found_;
        }
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(passed));
        if (held_.empty()) {
            texts_.clear();
        } else if (passed != 0) {
            // Keep only the texts still held.
            std::string kept;
            for (Held& h : held_) {
                const std::size_t start = kept.size();
                kept.append(texts_, h.textStart, h.textLength);
                h.textStart = start;
            }
            texts_ = std::move(kept);
        }
        if (!held_.empty())
            firstHeld_ = held_.front().key();
    }

    std::int64_t foundCount() const { return found_; }
    std::optional<std::uint64_t> firstHeldOffset() const
    {
        return held_.empty() ? std::nullopt : std::optional(firstHeld_.first);
    }

private:
    using Key = std::pair<std::uint64_t, int>;
    struct Held {
        std::uint64_t offset;
        int rank;
        StringEncoding encoding;
        std::size_t textStart;
        std::size_t textLength;
        bool continues;
        Key key() const { return {offset, rank}; }
    };

    StringSink& sink_;
    std::vector<const detail::StringTrack*> tracks_;
    std::vector<Held> held_;
    Key firstHeld_{};  // the smallest key held
    std::string texts_;
    std::int64_t found_ = 0;
};

// The tracks the options ask for, wired to one receiver.
template <typename Receiver>
class StringsRun {
public:
    StringsRun(const StringsOptions& options, ScanPath path, StringSink& sink, bool standAlonePieces)
        : receiver_(sink)
    {
        const std::uint64_t minLength = options.minLength < 1 ? 1 : static_cast<std::uint64_t>(options.minLength);
        if (options.printable) {
            tracks_.accepted['\t'] = 1;
            for (int b = 32; b <= 126; ++b)
                tracks_.accepted[static_cast<std::size_t>(b)] = 1;
        } else {
            tracks_.accepted = CharFilter(options.symbols).table();
        }
        const auto make = [&](StringEncoding encoding) {
            owned_.push_back(std::make_unique<detail::StringTrack>(
                encoding, minLength, receiver_, standAlonePieces ? kMergedPieceLength : kStringPieceLength,
                standAlonePieces));
            return owned_.back().get();
        };
        if (options.single)
            tracks_.single = make(StringEncoding::Single);
        if (options.utf16le) {
            tracks_.le[0] = make(StringEncoding::Utf16Le);
            tracks_.le[1] = make(StringEncoding::Utf16Le);
        }
        if (options.utf16be) {
            tracks_.be[0] = make(StringEncoding::Utf16Be);
            tracks_.be[1] = make(StringEncoding::Utf16Be);
        }
        receiver_.watch(tracks());
        feed_ = detail::stringsFeedFor(path);
    }

    std::vector<const detail::StringTrack*> tracks() const
    {
        std::vector<const detail::StringTrack*> all;
        for (const auto& t : owned_)
            all.push_back(t.get());
        return all;
    }

    Receiver& receiver() { return receiver_; }

    // Where the strings still to come can begin, read after `examined`
    // bytes: one track's strings come in order, so only its open run's
    // start lies behind; with several, whatever is held or open may.
    void notePending(ScanProgress& progress, std::uint64_t examined) const
    {
        std::uint64_t from = examined;
        for (const auto& track : owned_) {
            if (track->open())
                from = std::min(from, track->pieceStart());
        }
        if (const auto held = receiver_.firstHeldOffset())
            from = std::min(from, *held);
        progress.pendingFrom = from;
        progress.nextFrom = owned_.size() == 1 ? examined : from;
    }

    void feed(const std::uint8_t* bytes, std::size_t n)
    {
        while (n > 0) {
            const std::size_t step = std::min(n, kMergeStep);
            feed_(tracks_, bytes, step);
            receiver_.settle(false);
            bytes += step;
            n -= step;
        }
    }

    void finish()
    {
        tracks_.closeAll();
        receiver_.settle(true);
    }

private:
    detail::StringTracks tracks_;
    Receiver receiver_;
    std::vector<std::unique_ptr<detail::StringTrack>> owned_;
    detail::StringsFeed feed_ = nullptr;
};

// Runs of different encodings may overlap, which calls for stand-alone
// pieces. The two UTF-16 alignments of one encoding never overlap, but the
// fast paths walk them one after the other within a block, so they still go
// through the merge.
bool severalEncodings(const StringsOptions& options)
{
    return (options.single ? 1 : 0) + (options.utf16le ? 1 : 0) + (options.utf16be ? 1 : 0) > 1;
}

bool singleTrack(const StringsOptions& options)
{
    return !options.utf16le && !options.utf16be;
}

// Feeds every block of `blocks` (a BlockReader or bytes in memory) to the run.
template <typename Blocks, typename Receiver>
StringsEnd readAll(Blocks& blocks, std::optional<std::uint64_t> totalBytes, StringsRun<Receiver>& run,
                   StringSink& sink)
{
    ScanProgress progress;
    progress.totalBytes = totalBytes;
    const auto examine = [&](const std::uint8_t* bytes, std::size_t n, std::uint64_t) {
        run.feed(bytes, n);
        progress.itemsFound = run.receiver().foundCount();
        run.notePending(progress, progress.bytesRead);
        return true;
    };
    if (detail::runBlocks(blocks, progress, sink, examine) == detail::BlocksEnd::Cancelled)
        return StringsEnd::Cancelled;
    run.finish();
    return StringsEnd::EndOfInput;
}

template <typename Blocks>
StringsEnd scanBlocks(Blocks& blocks, std::optional<std::uint64_t> totalBytes, const StringsOptions& options,
                      StringSink& sink, ScanPath path)
{
    if (singleTrack(options)) {
        StringsRun<DirectReceiver> run(options, path, sink, false);
        return readAll(blocks, totalBytes, run, sink);
    }
    StringsRun<MergingReceiver> run(options, path, sink, severalEncodings(options));
    return readAll(blocks, totalBytes, run, sink);
}

}  // namespace

StringsEnd scanStrings(ByteSource& source, const StringsOptions& options, StringSink& sink,
                       const ScanOptions& tuning)
{
    detail::BlockReader reader(source, tuning.readSize, tuning.readAhead);
    return scanBlocks(reader, source.size(), options, sink, tuning.path);
}

StringsEnd scanStrings(std::string_view bytes, const StringsOptions& options, StringSink& sink,
                       const ScanOptions& tuning)
{
    detail::MemoryBlocks blocks(bytes, tuning.readSize);
    return scanBlocks(blocks, bytes.size(), options, sink, tuning.path);
}

}  // namespace quarrow

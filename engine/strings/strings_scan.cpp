#include "strings/strings_scan.h"

#include "base/char_filter.h"
#include "io/block_loop.h"
#include "io/byte_source.h"
#include "strings/charset_finder.h"
#include "strings/gnu_utf8_finder.h"
#include "strings/strings_tracks.h"
#include "strings/wide32_finder.h"
#include "text/charsets.h"
#include "text/text_model.h"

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
    case StringEncoding::Eight:
        return "S";
    case StringEncoding::Utf32Le:
        return "L";
    case StringEncoding::Utf32Be:
        return "B";
    case StringEncoding::Utf8:
        return "utf-8";
    case StringEncoding::Charset:
        return "charset";
    }
    return "?";
}

std::string_view encodingLabel(const FoundString& string)
{
    if (string.encoding == StringEncoding::Charset && string.charset < charsets().size())
        return charsets()[string.charset].name;
    return stringEncodingName(string.encoding);
}

ScriptCode mainScript(const FoundString& string)
{
    if (string.script != kNoScript)
        return string.script;
    std::u32string characters;
    if (string.encoding == StringEncoding::Utf8) {
        // Well-formed sequences as their characters; others count as none.
        const auto* s = reinterpret_cast<const unsigned char*>(string.text.data());
        for (std::size_t i = 0; i < string.text.size();) {
            const unsigned char lead = s[i];
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
            char32_t c = length == 1 ? lead : lead & (0xff >> (length + 1));
            for (std::size_t k = 1; k < length && i + k < string.text.size(); ++k)
                c = (c << 6) | (s[i + k] & 0x3f);
            characters.push_back(c);
            i += length;
        }
    } else {
        for (char c : string.text)
            characters.push_back(static_cast<unsigned char>(c));
    }
    return mainScript(characters);
}

std::uint64_t characterCount(const FoundString& string)
{
    if (string.encoding != StringEncoding::Utf8 && string.encoding != StringEncoding::Charset)
        return string.text.size();
    std::uint64_t count = 0;
    for (char c : string.text)
        count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return count;
}

namespace detail {

// The strings mode's loop for each path, from the slowest.
constexpr PathLoop<StringsFeed> kStringsFeeds[] = {
    {ScanPath::Reference, stringsFeedReference},
    {ScanPath::Portable, stringsFeedPortable},
#if defined(__x86_64__) || defined(__i386__)
    {ScanPath::Avx2, stringsFeedAvx2},
    {ScanPath::Avx512, stringsFeedAvx512},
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

// What random bytes spend on a character of a charset, for the noise rule.
CharacterBytes characterBytes(CharsetKind kind)
{
    switch (kind) {
    case CharsetKind::Utf8:
        return CharacterBytes::Utf8;
    case CharsetKind::Utf16Le:
    case CharsetKind::Utf16Be:
        return CharacterBytes::Utf16;
    case CharsetKind::Utf32Le:
    case CharsetKind::Utf32Be:
        return CharacterBytes::Utf32;
    case CharsetKind::SingleByte:
        return CharacterBytes::OneByte;
    case CharsetKind::MultiByte:
        break;
    }
    return CharacterBytes::DoubleByte;
}
// With several tracks, runs wait in the merge at most this many input bytes
// before the ones that can no longer be preceded are passed on.
constexpr std::size_t kMergeStep = 64 * 1024;

// At one offset: s, l, b, L, B, then the charsets in their table's order.
int stringRank(const FoundString& string)
{
    return string.encoding == StringEncoding::Charset ? 8 + string.charset : encodingRank(string.encoding);
}

// Where the earliest string still to come from the finders can start.
std::optional<std::uint64_t> firstOpenOf(const std::vector<std::unique_ptr<detail::RunFinder>>& finders)
{
    std::optional<std::uint64_t> first;
    for (const auto& finder : finders) {
        const auto open = finder->firstOpen();
        if (open && (!first || *open < *first))
            first = open;
    }
    return first;
}

// One track: every run goes straight to the sink, already in offset order.
class DirectReceiver final : public detail::RunReceiver {
public:
    explicit DirectReceiver(StringSink& sink) : sink_(sink) {}
    void receive(const FoundString& piece) override
    {
        sink_.found(piece);
        if (!piece.continues)
            ++found_;
    }
    void watch(std::vector<const detail::StringTrack*>, const std::vector<std::unique_ptr<detail::RunFinder>>&) {}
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

    void watch(std::vector<const detail::StringTrack*> tracks,
               const std::vector<std::unique_ptr<detail::RunFinder>>& finders)
    {
        tracks_ = std::move(tracks);
        finders_ = &finders;
    }

    void receive(const FoundString& piece) override
    {
        // The scan's pieces carry no origin or place yet: those are given
        // after the merge, so Held keeps only what a piece can have here.
        held_.push_back({piece.offset, texts_.size(), static_cast<std::uint32_t>(piece.text.size()),
                         stringRank(piece), piece.script, piece.encoding, piece.charset, piece.continues,
                         piece.afterCutSequence});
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
            for (const auto& finder : *finders_) {
                if (const auto open = finder->firstOpen()) {
                    // A finder's rank is not known before its string arrives:
                    // the lowest keeps what it may precede.
                    const Key key{*open, 0};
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
            FoundString string{h.offset, h.encoding, std::string_view(texts_).substr(h.textStart, h.textLength),
                               h.continues};
            string.afterCutSequence = h.afterCutSequence;
            string.charset = h.charset;
            string.script = h.script;
            sink_.found(string);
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
    // Small, since the merge sorts and moves many of them.
    struct Held {
        std::uint64_t offset;
        std::size_t textStart;
        std::uint32_t textLength;  // a piece is at most kStringPieceLength
        int rank;
        ScriptCode script;
        StringEncoding encoding;
        std::uint8_t charset;
        bool continues;
        bool afterCutSequence;
        Key key() const { return {offset, rank}; }
    };

    StringSink& sink_;
    std::vector<const detail::StringTrack*> tracks_;
    const std::vector<std::unique_ptr<detail::RunFinder>>* finders_ = nullptr;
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
        if (options.allWhitespace) {
            for (char c : {'\n', '\v', '\f', '\r'})
                tracks_.accepted[static_cast<unsigned char>(c)] = 1;
        }
        const std::array<std::uint8_t, 256> characters = tracks_.accepted;  // before -e S adds the high bytes
        const std::size_t pieceLength = standAlonePieces ? kMergedPieceLength : kStringPieceLength;
        const auto make = [&](StringEncoding encoding) {
            owned_.push_back(
                std::make_unique<detail::StringTrack>(encoding, minLength, receiver_, pieceLength, standAlonePieces));
            return owned_.back().get();
        };
        const bool singleBytes = options.single || options.eightBit;
        if (singleBytes && options.utf8 != StringsOptions::Utf8Sequences::Off) {
            finders_.push_back(std::make_unique<detail::GnuUtf8Finder>(
                tracks_.accepted, options.utf8 == StringsOptions::Utf8Sequences::Text, minLength, receiver_,
                pieceLength, standAlonePieces, path));
        } else if (options.eightBit) {
            for (int b = 128; b < 256; ++b)
                tracks_.accepted[static_cast<std::size_t>(b)] = 1;
            tracks_.single = make(StringEncoding::Eight);
        } else if (options.single) {
            tracks_.single = make(StringEncoding::Single);
        }
        if (tracks_.single && !options.runsHolding.empty()) {
            for (char c : options.runsHolding)
                runsHolding_[static_cast<unsigned char>(c)] = 1;
            tracks_.single->keepOnlyRunsHolding(&runsHolding_);
        }
        if (options.utf16le) {
            tracks_.le[0] = make(StringEncoding::Utf16Le);
            tracks_.le[1] = make(StringEncoding::Utf16Le);
        }
        if (options.utf16be) {
            tracks_.be[0] = make(StringEncoding::Utf16Be);
            tracks_.be[1] = make(StringEncoding::Utf16Be);
        }
        for (const auto encoding : {StringEncoding::Utf32Le, StringEncoding::Utf32Be}) {
            if (encoding == StringEncoding::Utf32Le ? options.utf32le : options.utf32be)
                finders_.push_back(std::make_unique<detail::Wide32Finder>(encoding, characters, minLength,
                                                                          receiver_, pieceLength, standAlonePieces));
        }
        bool asciiReported = false;
        for (std::uint8_t index : options.charsets) {
            const Charset& charset = charsets()[index];
            detail::TextRunSettings settings;
            settings.minLength = minLength;
            settings.charset = index;
            settings.noiseRule = !options.keepNoise;
            settings.reportAscii = !charset.asciiCompatible || !asciiReported;
            asciiReported = asciiReported || charset.asciiCompatible;
            settings.scripts = options.scripts;
            settings.pieceLength = pieceLength;
            settings.piecesStandAlone = standAlonePieces;
            settings.unitBytes = codeUnitBytes(charset.kind);
            settings.bytes = characterBytes(charset.kind);
            finders_.push_back(std::make_unique<detail::CharsetFinder>(charset, settings, receiver_, path));
        }
        receiver_.watch(tracks(), finders_);
        feed_ = detail::stringsFeedFor(path);
#if defined(__x86_64__) || defined(__i386__)
        // The AVX2 loop knows only characters below 128.
        if (options.eightBit && feed_ == detail::stringsFeedAvx2)
            feed_ = detail::stringsFeedPortable;
#endif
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
        if (const auto open = firstOpenOf(finders_))
            from = std::min(from, *open);
        progress.pendingFrom = from;
        progress.nextFrom = owned_.size() + finders_.size() == 1 ? examined : from;
    }

    void feed(const std::uint8_t* bytes, std::size_t n)
    {
        while (n > 0) {
            const std::size_t step = std::min(n, kMergeStep);
            const std::uint64_t position = tracks_.position;
            if (owned_.empty())
                tracks_.position += step;
            else
                feed_(tracks_, bytes, step);
            for (const auto& finder : finders_)
                finder->feed(bytes, step, position);
            receiver_.settle(false);
            bytes += step;
            n -= step;
        }
    }

    // The bytes fed from now on come from another place than those before
    // (see ByteSource::lastReadBeginsApart): every open run ends here, and
    // no character is made of bytes from both sides.
    void cut()
    {
        tracks_.closeAll();
        tracks_.hasPrevious = false;
        for (const auto& finder : finders_)
            finder->cut(tracks_.position);
        receiver_.settle(false);
    }

    void finish()
    {
        tracks_.closeAll();
        for (const auto& finder : finders_)
            finder->finish();
        receiver_.settle(true);
    }

private:
    detail::StringTracks tracks_;
    std::array<std::uint8_t, 256> runsHolding_{};
    Receiver receiver_;
    std::vector<std::unique_ptr<detail::StringTrack>> owned_;
    std::vector<std::unique_ptr<detail::RunFinder>> finders_;
    detail::StringsFeed feed_ = nullptr;
};

// Runs of different encodings may overlap, which calls for stand-alone
// pieces. The two UTF-16 alignments of one encoding never overlap, but the
// fast paths walk them one after the other within a block, so they still go
// through the merge.
bool severalEncodings(const StringsOptions& options)
{
    return (options.single || options.eightBit ? 1 : 0) + (options.utf16le ? 1 : 0) + (options.utf16be ? 1 : 0) +
               (options.utf32le ? 1 : 0) + (options.utf32be ? 1 : 0) + options.charsets.size() >
           1;
}

// One encoding at one alignment: its strings come in order.
bool singleTrack(const StringsOptions& options)
{
    const bool singleBytes = options.single || options.eightBit;
    if (options.utf16le || options.utf16be || options.utf32le || options.utf32be)
        return false;
    if (options.charsets.empty())
        return true;
    if (singleBytes || options.charsets.size() > 1)
        return false;
    const CharsetKind kind = charsets()[options.charsets.front()].kind;
    return kind == CharsetKind::Utf8 || kind == CharsetKind::SingleByte || kind == CharsetKind::MultiByte;
}

// Feeds every block of `blocks` (a BlockReader or bytes in memory) to the run.
template <typename Blocks, typename Receiver>
StringsEnd readAll(Blocks& blocks, std::optional<std::uint64_t> totalBytes, StringsRun<Receiver>& run,
                   StringSink& sink)
{
    ScanProgress progress;
    progress.totalBytes = totalBytes;
    const auto examine = [&](const std::uint8_t* bytes, std::size_t n, std::uint64_t) {
        if (blocks.blockBeginsApart()) [[unlikely]]
            run.cut();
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

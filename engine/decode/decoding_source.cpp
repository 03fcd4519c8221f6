#include "decode/decoding_source.h"

#include "base/messages.h"
#include "decode/decode_ahead.h"
#include "decode/stream_format.h"
#include "decode/stream_starts.h"
#include "io/read_ahead_source.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <system_error>

namespace quarrow {
namespace {

// Decisions about a possible stream start are taken with at least this much
// of what follows in view (or the end of the input), so the output does not
// depend on how the input was cut into reads.
constexpr std::size_t kLookahead = 64 * 1024;
constexpr std::size_t kBufferSize = 256 * 1024 + kLookahead;
// A start is taken when this much compressed input decodes without error
// (random bytes that pass a header check fail far sooner), or the trial's
// output fills, or the whole stream ends cleanly sooner.
constexpr std::size_t kTrialInput = 256;
// Decoded bytes handed out per call, so the scan asks "keep going?" often.
constexpr std::size_t kChunk = 1024 * 1024;
// The trials of would-be streams that turn out not to be are work no limit
// on decoded bytes counts: a crafted file can make each of its thousands of
// false starts decode tens of kilobytes before it fails. So each level's
// refused trials have a budget: the bytes the level has read, plus the
// allowance. Past it a trial is short: a start is taken when its first
// kShortTrialInput compressed bytes decode to at most kShortTrialOutput bytes
// (text packs far less tightly) or the stream ends cleanly sooner. Past twice
// the bytes read plus the allowance, would-be starts are passed over until
// the level has read enough to make up for it. The time stays linear in the
// input whatever it holds.
constexpr std::uint64_t kTrialWorkFactor = 1;
constexpr std::uint64_t kTrialWorkAllowance = DecodingSource::kTrialWorkAllowance;
constexpr std::size_t kShortTrialInput = 128;
constexpr std::size_t kShortTrialOutput = 2048;
// A decoder holding more than this when its stream ends is let go rather
// than kept for the next stream of its format.
constexpr std::uint64_t kKeptDecoderMemory = 1 << 20;

}  // namespace

std::uint64_t decodedByteLimit(std::uint64_t inputSize, const DecodeSettings& settings)
{
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t scaled =
        settings.factor != 0 && inputSize > kMax / settings.factor ? kMax : inputSize * settings.factor;
    return std::max(scaled, settings.floorBytes);
}

struct DecodingSource::Shared {
    DecodeSettings settings;
    std::optional<std::uint64_t> inputSize;
    StreamStartFinder findStart = findStreamStartReference;
    DecodeAhead* ahead = nullptr;  // the file's streams decoded ahead, with helpers
    std::uint64_t outerStreamOffset = 0;  // where the outermost stream being decoded starts
    // Counts the changes, at any level, between a level's own bytes and a
    // stream's decoded bytes: text does not run on across them.
    std::uint64_t seams = 0;
    // Bytes read and decoded by trials that were refused, over every level.
    std::uint64_t refusedTrialWork = 0;
    // The memory each level's decoder holds while its stream is read: a
    // level tries streams within what the levels above leave of the one
    // limit for the whole scan. The most held at once, for the tests.
    std::array<std::uint64_t, DecodingSource::kMaxDepth + 1> held{};
    std::uint64_t mostHeld = 0;

    std::uint64_t heldAbove(int depth) const
    {
        std::uint64_t sum = 0;
        for (int d = 0; d < depth; ++d)
            sum += held[static_cast<std::size_t>(d)];
        return sum;
    }

    void hold(int depth, std::uint64_t bytes)
    {
        held[static_cast<std::size_t>(depth)] = bytes;
        mostHeld = std::max(mostHeld, heldAbove(DecodingSource::kMaxDepth + 1));
    }

    // Notes are grouped by kind and place: the place is the file's own
    // bytes, or the outermost stream a note inside it is named by. Past the
    // first few notes of a group the rest are only counted, and past the
    // first few groups the notes of the others are only counted: a file of
    // millions of refused streams, in its bytes or in each of thousands of
    // containers, holds a bounded number of notes.
    enum NoteKind { kLimitNote, kMemoryNote, kTooDeepNote, kTrialNote, kLongHeaderNote };
    static constexpr std::uint64_t kFileBytes = std::numeric_limits<std::uint64_t>::max();
    static constexpr std::size_t kNotesPerGroup = 5;
    static constexpr std::size_t kNoteGroups = 16;
    struct NoteGroup {
        NoteKind kind;
        std::uint64_t place;
        std::vector<std::string> shown;
        std::uint64_t more = 0;
    };
    std::vector<NoteGroup> groups;
    std::size_t lastGroup = 0;
    std::uint64_t otherPlaces = 0;  // notes of groups past the first few
    std::function<void(const std::string&)> noteListener;

    NoteGroup* groupFor(NoteKind kind, std::uint64_t place)
    {
        // Floods come from one place at a time: the last group is tried first.
        if (lastGroup < groups.size() && groups[lastGroup].kind == kind && groups[lastGroup].place == place)
            return &groups[lastGroup];
        for (std::size_t i = 0; i < groups.size(); ++i) {
            if (groups[i].kind == kind && groups[i].place == place) {
                lastGroup = i;
                return &groups[i];
            }
        }
        if (groups.size() == kNoteGroups)
            return nullptr;
        lastGroup = groups.size();
        groups.push_back(NoteGroup{kind, place, {}, 0});
        return &groups.back();
    }

    // A note inside a stream is named by the outermost stream, so all of
    // one group read alike: `samePerPlace` shows only the first of them.
    template <typename MakeText>
    void note(NoteKind kind, std::uint64_t place, bool samePerPlace, MakeText makeText)
    {
        NoteGroup* group = groupFor(kind, place);
        if (!group) {
            ++otherPlaces;
            return;
        }
        if (group->shown.size() >= (samePerPlace ? 1 : kNotesPerGroup)) {
            ++group->more;
            return;
        }
        group->shown.push_back(makeText());
        if (noteListener)
            noteListener(group->shown.back());
    }

    static std::string moreLikeIt(std::uint64_t count) { return "and " + std::to_string(count) + " more like it"; }

    std::string otherPlacesLine() const
    {
        return "and " + std::to_string(otherPlaces) + " more notes like these in other places";
    }

    // Input of unknown size (a pipe) gets the floor: a limit that grew with
    // the bytes read so far would depend on how far each level had read.
    std::uint64_t limit() const { return decodedByteLimit(inputSize.value_or(0), settings); }
};

// One level of looking: reads from its upstream (the raw file, or the
// decoded bytes of a stream one level up), passes bytes on, and replaces the
// streams it recognises by their decoded bytes, examined by the next level.
class DecodingSource::Layer {
public:
    Layer(ByteSource& upstream, Shared& shared, int depth)
        : upstream_(upstream), shared_(shared), depth_(depth), reader_(*this),
          buffer_(new std::uint8_t[kBufferSize])
    {
    }

    ~Layer() = default;

    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    std::size_t read(std::uint8_t* out, std::size_t capacity)
    {
        for (;;) {
            switch (mode_) {
            case Mode::Raw: {
                const std::size_t n = readRaw(out, capacity);
                if (n > 0 || mode_ == Mode::Raw)
                    return n;
                break;  // a stream starts right here
            }
            case Mode::Prefix:
                if (begin_ < prefixEnd_) {
                    const std::size_t n = std::min(capacity, prefixEnd_ - begin_);
                    emitRaw(out, n);
                    return n;
                }
                begin_ = streamResume_;
                mode_ = Mode::Stream;
                ++shared_.seams;
                break;
            case Mode::Stream: {
                const std::size_t n = child_ ? child_->read(out, capacity) : reader_.read(reinterpret_cast<char*>(out), capacity);
                if (n != 0) {
                    if (n != ByteSource::kNotReady) {
                        lastStream_ = streamFormat_;
                        lastOffset_ = streamOffset_;
                    }
                    return n;
                }
                endStream();
                break;
            }
            }
        }
    }

    // Back to a fresh start, for the next stream one level up.
    void reset()
    {
        bytesBeforeThisStream_ += consumedBefore_ + begin_;
        begin_ = end_ = 0;
        eof_ = false;
        failure_ = nullptr;
        consumedBefore_ = 0;
        if (child_)
            child_->reset();
        releaseDecoder();
        mode_ = Mode::Raw;
    }

    std::uint64_t position() const { return consumedBefore_ + begin_; }
    // The stream the bytes handed out last were decoded from (null for raw
    // bytes), and where it, or the raw bytes, start upstream.
    const StreamFormat* lastStream() const { return lastStream_; }
    std::uint64_t lastOffset() const { return lastOffset_; }

private:
    enum class Mode { Raw, Prefix, Stream };
    enum class Fill { Got, NotReady, End };

    // The decoded bytes of the current stream, as a source for the next level.
    class StreamReader final : public ByteSource {
    public:
        explicit StreamReader(Layer& layer) : layer_(layer) {}
        std::size_t read(char* buffer, std::size_t capacity) override
        {
            return layer_.decodeInto(reinterpret_cast<std::uint8_t*>(buffer), capacity);
        }

    private:
        Layer& layer_;
    };

    void emitRaw(std::uint8_t* out, std::size_t n)
    {
        std::memcpy(out, buffer_.get() + begin_, n);
        lastStream_ = nullptr;
        lastOffset_ = position();
        begin_ += n;
    }

    // Moves the bytes from `keepFrom` on to the front and reads until the
    // buffer is full, the input ends or has nothing ready.
    Fill fill(std::size_t keepFrom)
    {
        if (keepFrom > 0) {
            std::memmove(buffer_.get(), buffer_.get() + keepFrom, end_ - keepFrom);
            consumedBefore_ += keepFrom;
            end_ -= keepFrom;
            begin_ -= keepFrom;
        }
        Fill result = Fill::Got;
        while (!eof_ && end_ < kBufferSize) {
            std::size_t got = 0;
            try {
                got = upstream_.read(reinterpret_cast<char*>(buffer_.get() + end_), kBufferSize - end_);
            } catch (const Error&) {
                // A read error: the bytes read before it are handed out (and
                // decoded as far as they go) first, as a scan without
                // looking inside would, and the error is thrown after them.
                failAt(consumedBefore_ + end_);
                break;
            } catch (const std::bad_alloc&) {
                failAt(consumedBefore_ + end_);
                break;
            }
            if (got == ByteSource::kNotReady) {
                result = Fill::NotReady;
                break;
            }
            if (got == 0) {
                eof_ = true;
                break;
            }
            end_ += got;
        }
        return eof_ ? Fill::End : result;
    }

    std::size_t readRaw(std::uint8_t* out, std::size_t capacity)
    {
        if (failure_ && position() >= failedAt_)
            std::rethrow_exception(failure_);
        if (!eof_ && end_ - begin_ <= kLookahead && fill(begin_) == Fill::NotReady && end_ - begin_ <= kLookahead)
            return ByteSource::kNotReady;
        if (begin_ == end_)
            return 0;
        const std::size_t decidable = eof_ ? end_ : end_ - kLookahead;
        std::size_t stop = std::min(decidable, begin_ + capacity);
        if (failure_)
            stop = std::min(stop, static_cast<std::size_t>(failedAt_ - consumedBefore_));
        const std::size_t start = room() > 0 ? findStart(begin_, stop) : stop;
        const std::size_t n = start - begin_;
        if (n > 0)
            emitRaw(out, n);
        return n;
    }

    // The first position in [from, to) where a stream starts, which is then
    // set up to be read; `to` when there is none.
    std::size_t findStart(std::size_t from, std::size_t to)
    {
        const std::uint8_t* bytes = buffer_.get();
        std::size_t p = from;
        // Positions judged many at a time by their first two bytes; each
        // survivor is then looked at closely.
        while (p < to) {
            const std::size_t q = shared_.findStart(bytes, p, to, end_);
            if (q >= to)
                return to;
            try {
                if (startsStream(q))
                    return q;
            } catch (const std::bad_alloc&) {
                // No memory to try the stream: the bytes before it are still
                // handed out, and the failure is thrown where it starts.
                failAt(consumedBefore_ + q);
                return q;
            }
            p = q + 1;
        }
        return to;
    }

    // True when a stream starts at p: a format whose opening pair and header
    // fit, and whose first bytes decode on trial. It is then set up to be read.
    bool startsStream(std::size_t p)
    {
        const std::uint8_t* b = buffer_.get() + p;
        const std::size_t available = end_ - p;
        const unsigned pair = (static_cast<unsigned>(b[0]) << 8) | b[1];
        for (const StreamFormat* format : streamFormats()) {
            if (!format->opening.matches(pair))
                continue;
            const std::optional<std::size_t> dataFrom = format->header(b, available);
            if (!dataFrom)
                continue;
            // A header too long to judge within the look-ahead (a zip
            // member's name and extra field may take 128 KiB) is passed
            // over, and the user told, so nothing hides there unseen.
            if (*dataFrom > kLookahead - kTrialInput) {
                noteLongHeader(depth_ == 0 ? consumedBefore_ + p : shared_.outerStreamOffset, *format, *dataFrom);
                continue;
            }
            if (*dataFrom >= available)
                continue;
            if (tryStream(p, p + *dataFrom, *format)) {
                // A zip member's local header stays in the output as it is.
                prefixEnd_ = p + *dataFrom;
                mode_ = Mode::Prefix;
                return true;
            }
        }
        return false;
    }

    // Readies the decoder for a stream of `format`; a level holds one
    // decoder at a time, so its memory is that of one format's decoder.
    bool prepareDecoder(const StreamFormat& format)
    {
        const std::uint64_t above = shared_.heldAbove(depth_);
        const std::uint64_t allowed = above < kDecoderMemoryLimit ? kDecoderMemoryLimit - above : 0;
        if (decoder_ && decoderFormat_ == &format) {
            decoder_->limitMemory(allowed);
            if (decoder_->begin())
                return true;
        }
        decoder_ = format.makeDecoder();
        decoderFormat_ = &format;
        decoder_->limitMemory(allowed);
        return decoder_->begin();
    }

    // A decoder left holding much memory is let go when its stream ends, so
    // the levels below find it free.
    void releaseDecoder()
    {
        shared_.hold(depth_, 0);
        if (decoder_ && decoder_->memoryUse() > kKeptDecoderMemory)
            decoder_.reset();
    }

    // Decodes the first bytes of a would-be stream; on success the stream
    // is ready to be read, its first bytes waiting in `trial_`.
    bool tryStream(std::size_t p, std::size_t dataStart, const StreamFormat& format)
    {
        if (!prepareDecoder(format))
            return false;
        decoder_->takeHeader(buffer_.get() + p, dataStart - p);
        if (depth_ == 0 && shared_.ahead)
            decoder_->offerDecodedAhead(shared_.ahead->take(consumedBefore_ + dataStart, format));
        const Trial trial = trialAt(p);
        if (trial == Trial::None)
            return false;
        const bool shortTrial = trial == Trial::Short;
        const std::size_t input = std::min(end_ - dataStart, shortTrial ? kShortTrialInput : kTrialInput);
        const std::size_t output = shortTrial ? kShortTrialOutput : trial_.size();
        const StreamDecoder::Step step =
            decoder_->decode(buffer_.get() + dataStart, input, trial_.data(), output, false);
        if (step.status == StreamDecoder::Status::OverMemory) {
            noteMemory(depth_ == 0 ? consumedBefore_ + p : shared_.outerStreamOffset);
            return false;
        }
        const std::size_t produced = step.produced;
        const bool allTaken = step.consumed == input;
        const bool inputShort = allTaken && dataStart + input == end_ && eof_;
        const bool taken = step.status == StreamDecoder::Status::End ||
                           (step.status == StreamDecoder::Status::Ok &&
                            ((produced == output && !shortTrial) || (allTaken && (!inputShort || produced > 0))));
        if (!taken || depth_ == DecodingSource::kMaxDepth) {
            refusedTrialWork_ += step.consumed + produced;
            shared_.refusedTrialWork += step.consumed + produced;
        }
        if (!taken)
            return false;
        if (depth_ == DecodingSource::kMaxDepth) {
            noteTooDeep();
            return false;
        }
        shared_.hold(depth_, decoder_->memoryUse());
        streamResume_ = dataStart + step.consumed;
        streamOffset_ = consumedBefore_ + dataStart;
        streamFormat_ = &format;
        if (depth_ == 0)
            shared_.outerStreamOffset = streamOffset_;
        trialBegin_ = 0;
        trialEnd_ = produced;
        decoded_ += produced;
        streamDone_ = step.status == StreamDecoder::Status::End;
        // Until the first block boundary is seen (for formats without blocks
        // to resume at, always), a broken stream is looked at afresh from
        // just past its header's first bytes.
        blockStart_ = consumedBefore_ + std::max(dataStart + format.headerBytes, p + 1);
        blockStartKept_ = true;
        // The level past the deepest only looks, to say what it leaves.
        if (depth_ < kMaxDepth) {
            if (!child_)
                child_ = std::make_unique<Layer>(reader_, shared_, depth_ + 1);
        }
        return true;
    }

    enum class Trial { Full, Short, None };

    // How a would-be stream starting at `p` is tried, from this level's
    // refused trials so far and the bytes it has read (not the input's size:
    // the level below a stream may read far more), so where the budget runs
    // out does not depend on how the input was cut into reads.
    Trial trialAt(std::size_t p)
    {
        constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
        const std::uint64_t read = bytesBeforeThisStream_ + consumedBefore_ + p;
        const std::uint64_t budget =
            read > (kMax / 2 - kTrialWorkAllowance) / kTrialWorkFactor ? kMax / 2 : read * kTrialWorkFactor + kTrialWorkAllowance;
        if (refusedTrialWork_ < budget)
            return Trial::Full;
        if (!fewerTrialsNoted_) {
            fewerTrialsNoted_ = true;
            const std::uint64_t offset = depth_ == 0 ? consumedBefore_ + p : shared_.outerStreamOffset;
            shared_.note(Shared::kTrialNote, place(), depth_ > 0, [&] {
                return std::string(depth_ == 0 ? "from offset " : "inside the compressed data at offset ") +
                       std::to_string(offset) +
                       (depth_ == 0 ? " on" : "") +
                       ", would-be compressed data was tried more briefly or passed over: the false starts before "
                       "cost too much";
            });
        }
        return refusedTrialWork_ - budget < read ? Trial::Short : Trial::None;
    }

    std::size_t decodeInto(std::uint8_t* out, std::size_t capacity)
    {
        if (trialBegin_ < trialEnd_) {
            const std::size_t n = std::min(capacity, trialEnd_ - trialBegin_);
            std::memcpy(out, trial_.data() + trialBegin_, n);
            trialBegin_ += n;
            return n;
        }
        while (!streamDone_) {
            // At the input's end the decoder is still asked: a match decoded
            // earlier may not have fit into a small read.
            if (begin_ == end_ && !eof_) {
                if (fill(keepForRewind()) == Fill::NotReady && begin_ == end_)
                    return ByteSource::kNotReady;
                continue;
            }
            const std::uint64_t left = room();
            if (left == 0) {
                noteLimit();
                streamDone_ = true;
                break;
            }
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>({capacity, kChunk, left}));
            const std::size_t before = begin_;
            decoder_->limitOutput(left);
            const StreamDecoder::Step step =
                decoder_->decode(buffer_.get() + begin_, end_ - begin_, out, want, decoder_->resumesAtBlocks());
            begin_ += step.consumed;
            decoded_ += step.produced;
            shared_.hold(depth_, decoder_->memoryUse());
            if (step.status == StreamDecoder::Status::End) {
                streamDone_ = true;
            } else if (step.status == StreamDecoder::Status::OverMemory) {
                noteMemory(shared_.outerStreamOffset);
                breakStream();
            } else if (step.status == StreamDecoder::Status::Broken) {
                breakStream();
            } else if (step.produced == 0 && begin_ == end_ && eof_) {
                breakStream();  // cut short
            } else if (step.produced == 0 && step.consumed == 0 && !decoder_->resumesAtBlocks()) {
                breakStream();  // a decoder that takes nothing more and gives nothing is stuck
            } else if (step.blockStart) {
                blockStart_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(consumedBefore_ + before) +
                                                          *step.blockStart);
            }
            if (step.produced > 0)
                return step.produced;
        }
        return 0;
    }

    // Where the next fill may drop bytes from: the start of the current
    // block is kept while the buffer can hold it.
    std::size_t keepForRewind()
    {
        if (blockStartKept_ && blockStart_ >= consumedBefore_) {
            const auto index = static_cast<std::size_t>(blockStart_ - consumedBefore_);
            if (end_ - index < kBufferSize)
                return index;
        }
        blockStartKept_ = false;
        return begin_;
    }

    // Damage, or an end before the stream's end: what decoded stays, and
    // the bytes from the broken block on are looked at afresh, so text
    // stored after a cut-off stream is not lost inside it.
    void breakStream()
    {
        streamDone_ = true;
        if (blockStartKept_ && blockStart_ >= consumedBefore_ && blockStart_ - consumedBefore_ < begin_)
            begin_ = static_cast<std::size_t>(blockStart_ - consumedBefore_);
    }

    // Each level counts its own decoded bytes against the limit, so where
    // a level stops depends only on the bytes it reads, not on how far the
    // other levels have read ahead.
    std::uint64_t room() const
    {
        const std::uint64_t cap = shared_.limit();
        return decoded_ >= cap ? 0 : cap - decoded_;
    }

    void noteLimit()
    {
        shared_.note(Shared::kLimitNote, place(), depth_ > 0, [&] {
            return "the compressed data at offset " + std::to_string(shared_.outerStreamOffset) + " was cut off at " +
                   std::to_string(shared_.limit()) + " inflated bytes, the limit for this file";
        });
    }

    // `offset` is in the file: a stream inside another is named by the
    // outermost one, as for the limit.
    void noteMemory(std::uint64_t offset)
    {
        // Streams nested in one left as it is are named by the outermost
        // stream: one note for them all, and a count.
        shared_.note(Shared::kMemoryNote, place(), depth_ > 0, [&] {
            return "the compressed data at offset " + std::to_string(offset) +
                   " needs more memory to decompress than allowed, and was left as it is";
        });
    }

    void noteLongHeader(std::uint64_t offset, const StreamFormat& format, std::size_t headerBytes)
    {
        shared_.note(Shared::kLongHeaderNote, place(), depth_ > 0, [&] {
            return "the " + std::string(format.name) + " data at offset " + std::to_string(offset) +
                   " has a header of " + std::to_string(headerBytes) +
                   " bytes, too long to look past, and was left as it is";
        });
    }

    // Ends this level's input at upstream offset `at`, where the exception
    // being handled is thrown again once the bytes before it are handed out.
    void failAt(std::uint64_t at)
    {
        failure_ = std::current_exception();
        failedAt_ = at;
        eof_ = true;
    }

    // Once per outermost stream, and a count: a note per nested stream would repeat.
    void noteTooDeep()
    {
        shared_.note(Shared::kTooDeepNote, place(), true, [&] {
            return "the compressed data at offset " + std::to_string(shared_.outerStreamOffset) +
                   " holds compressed data nested more than " + std::to_string(kMaxDepth) +
                   " deep, which was left as it is";
        });
    }

    // Where this level's notes belong: the file's own bytes, or the
    // outermost stream this level reads inside.
    std::uint64_t place() const { return depth_ == 0 ? Shared::kFileBytes : shared_.outerStreamOffset; }

    void endStream()
    {
        if (child_)
            child_->reset();
        releaseDecoder();
        mode_ = Mode::Raw;
        ++shared_.seams;
    }

    ByteSource& upstream_;
    Shared& shared_;
    const int depth_;
    StreamReader reader_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    std::uint64_t consumedBefore_ = 0;  // upstream bytes before buffer_[0]
    std::exception_ptr failure_;        // thrown again at failedAt_ (upstream)
    std::uint64_t failedAt_ = 0;

    Mode mode_ = Mode::Raw;
    std::size_t prefixEnd_ = 0;
    std::size_t streamResume_ = 0;
    std::uint64_t streamOffset_ = 0;
    const StreamFormat* streamFormat_ = nullptr;
    bool streamDone_ = false;
    std::uint64_t decoded_ = 0;  // over every stream of this level, for the whole file
    std::uint64_t blockStart_ = 0;  // upstream offset of the current block's first byte
    bool blockStartKept_ = false;
    std::array<std::uint8_t, DecodingSource::kTrialBytes> trial_{};
    std::size_t trialBegin_ = 0;
    std::size_t trialEnd_ = 0;
    std::unique_ptr<StreamDecoder> decoder_;
    const StreamFormat* decoderFormat_ = nullptr;
    std::unique_ptr<Layer> child_;
    std::uint64_t refusedTrialWork_ = 0;  // this level's, for the whole file
    bool fewerTrialsNoted_ = false;
    std::uint64_t bytesBeforeThisStream_ = 0;  // upstream bytes read for the streams before, one level up

    const StreamFormat* lastStream_ = nullptr;
    std::uint64_t lastOffset_ = 0;
};

DecodingSource::DecodingSource(ByteSource& raw, DecodeSettings settings, const ScanOptions& tuning)
    : raw_(raw), shared_(std::make_unique<Shared>())
{
    shared_->settings = settings;
    shared_->inputSize = raw.size();
    shared_->findStart = streamStartFinderFor(tuning.path);
    // The file's own bytes are read ahead while the scan decodes and
    // examines; everything above them stays on the scan's thread.
    // With helpers, their source reads ahead itself, in segments; only a
    // regular file, as a pipe's bytes would wait until the segments fill.
    if (settings.helperThreads > 0 && raw.readsOnAnyThread()) {
        const AheadRules rules{kBufferSize, kLookahead - kTrialInput, kTrialInput, kTrialBytes};
        try {
            decodeAhead_ = std::make_unique<DecodeAhead>(raw, settings.helperThreads, rules, shared_->findStart,
                                                         settings.aheadSegmentBytes, settings.waitForHelpers);
        } catch (const std::system_error&) {
            // No threads to be had: the scan's thread decodes everything,
            // which is only slower.
        }
        shared_->ahead = decodeAhead_.get();
    }
    if (!decodeAhead_ && tuning.readAhead && raw.readsOnAnyThread()) {
        ahead_ = std::make_unique<ReadAheadSource>(raw, tuning.readSize);
    }
    ByteSource& own = decodeAhead_ ? *decodeAhead_ : ahead_ ? *ahead_ : raw;
    top_ = std::make_unique<Layer>(own, *shared_, 0);
}

DecodingSource::~DecodingSource() = default;

std::size_t DecodingSource::read(char* buffer, std::size_t capacity)
{
    if (capacity == 0)
        return 0;
    const std::size_t n = top_->read(reinterpret_cast<std::uint8_t*>(buffer), capacity);
    if (n == 0 || n == kNotReady)
        return n;
    // A level changes between its bytes and a stream's only between reads.
    beginsApart_ = shared_->seams != seamsSeen_;
    seamsSeen_ = shared_->seams;
    if (listener_) {
        const StreamFormat* stream = top_->lastStream();
        const std::uint64_t offset = top_->lastOffset();
        const bool sameRun = haveRun_ && (stream != nullptr) == (runStream_ != nullptr) &&
                             (stream ? offset == runOffset_ : offset == runNextRaw_);
        if (!sameRun)
            listener_(OriginMark{outputPosition_, offset, stream});
        haveRun_ = true;
        runStream_ = stream;
        runOffset_ = offset;
        runNextRaw_ = offset + n;
    }
    outputPosition_ += n;
    return n;
}

void DecodingSource::waitReadable(int timeoutMs)
{
    // Only the raw source ever has nothing ready.
    raw_.waitReadable(timeoutMs);
}

std::uint64_t DecodingSource::rawBytesConsumed() const
{
    return top_->position();
}

void DecodingSource::setOriginListener(std::function<void(const OriginMark&)> listener)
{
    listener_ = std::move(listener);
}

std::uint64_t DecodingSource::mostDecoderMemory() const
{
    return shared_->mostHeld;
}

std::uint64_t DecodingSource::streamsDecodedAhead() const
{
    return decodeAhead_ ? decodeAhead_->decodingsMade() : 0;
}

std::uint64_t DecodingSource::streamsTakenAhead() const
{
    return decodeAhead_ ? decodeAhead_->decodingsTaken() : 0;
}

std::uint64_t DecodingSource::refusedTrialWork() const
{
    return shared_->refusedTrialWork;
}

std::vector<std::string> DecodingSource::notes() const
{
    std::vector<std::string> lines;
    for (const Shared::NoteGroup& group : shared_->groups) {
        lines.insert(lines.end(), group.shown.begin(), group.shown.end());
        if (group.more > 0)
            lines.push_back(Shared::moreLikeIt(group.more));
    }
    if (shared_->otherPlaces > 0)
        lines.push_back(shared_->otherPlacesLine());
    return lines;
}

void DecodingSource::setNoteListener(std::function<void(const std::string&)> listener)
{
    shared_->noteListener = std::move(listener);
}

std::vector<std::string> DecodingSource::noteCounts() const
{
    // Said at the end, after notes of other groups: each names the group's
    // first note.
    std::vector<std::string> lines;
    for (const Shared::NoteGroup& group : shared_->groups) {
        if (group.more > 0)
            lines.push_back(Shared::moreLikeIt(group.more) + ": " + group.shown.front());
    }
    if (shared_->otherPlaces > 0)
        lines.push_back(shared_->otherPlacesLine());
    return lines;
}

}  // namespace quarrow

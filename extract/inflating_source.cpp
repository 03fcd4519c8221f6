#include "inflating_source.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quarrow {
namespace {

// Decisions about a possible stream start are taken with at least this much
// of what follows in view (or the end of the input), so the output does not
// depend on how the input was cut into reads.
constexpr std::size_t kLookahead = 64 * 1024;
constexpr std::size_t kBufferSize = 256 * 1024 + kLookahead;
// A start is taken when this much compressed input inflates without error
// (random bytes that pass a header check fail far sooner), or the trial's
// output fills, or the whole stream ends cleanly sooner.
constexpr std::size_t kTrialInput = 256;
// Inflated bytes handed out per call, so the scan asks "keep going?" often.
constexpr std::size_t kChunk = 1024 * 1024;

constexpr std::size_t kZipHeaderSize = 30;
constexpr int kRawDeflate = -MAX_WBITS;
constexpr int kZlib = MAX_WBITS;
constexpr int kGzip = MAX_WBITS + 16;

// Bytes that can open a stream: 'P' (zip), 0x1f (gzip), and a zlib CMF byte
// (method 8, window of at most 32 KiB).
constexpr std::array<bool, 256> kOpeningBytes = [] {
    std::array<bool, 256> table{};
    table['P'] = true;
    table[0x1f] = true;
    for (unsigned info = 0; info <= 7; ++info)
        table[(info << 4) | 8] = true;
    return table;
}();

// Whether the pair of bytes at p may open a stream: "PK", 1f 8b, or a zlib
// header (method 8, no preset dictionary, the pair a multiple of 31).
bool pairMayOpen(const std::uint8_t* p)
{
    const unsigned pair = (static_cast<unsigned>(p[0]) << 8) | p[1];
    return pair == 0x504b || pair == 0x1f8b || ((pair & 0x8f20) == 0x0800 && pair % 31 == 0);
}

// The first position in [from, to) whose pair may open a stream, or `to`;
// bytes up to `end` may be read.
std::size_t nextCandidateScalar(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::size_t end)
{
    for (std::size_t p = from; p < to; ++p) {
        if (p + 1 < end && kOpeningBytes[bytes[p]] && pairMayOpen(bytes + p))
            return p;
    }
    return to;
}

#if defined(__x86_64__)
// The same test on many pairs at once. A pair, first byte high, is a multiple
// of 31 exactly when it times 31's inverse (mod 2^16) is at most 65535 / 31.
// Files without compressed data must cost little more than without the
// option, and random bytes would pass a one-byte test every few dozen bytes.
unsigned mask128(const std::uint8_t* at)
{
    const auto hits = [](__m128i raw) {
        const __m128i pair = _mm_or_si128(_mm_slli_epi16(raw, 8), _mm_srli_epi16(raw, 8));
        const __m128i multiple = _mm_cmpeq_epi16(
            _mm_subs_epu16(_mm_mullo_epi16(pair, _mm_set1_epi16(0x7bdf)), _mm_set1_epi16(2114)), _mm_setzero_si128());
        const __m128i zlib = _mm_and_si128(
            _mm_cmpeq_epi16(_mm_and_si128(pair, _mm_set1_epi16(static_cast<short>(0x8f20))), _mm_set1_epi16(0x0800)),
            multiple);
        const __m128i other = _mm_or_si128(_mm_cmpeq_epi16(pair, _mm_set1_epi16(0x504b)),
                                           _mm_cmpeq_epi16(pair, _mm_set1_epi16(0x1f8b)));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(zlib, other))) & 0x5555u;
    };
    const unsigned even = hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    const unsigned odd = hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)));
    return even | (odd << 1);
}

__attribute__((target("avx2"))) unsigned mask256(const std::uint8_t* at)
{
    const auto hits = [](__m256i raw) __attribute__((target("avx2"))) {
        const __m256i pair = _mm256_or_si256(_mm256_slli_epi16(raw, 8), _mm256_srli_epi16(raw, 8));
        const __m256i multiple = _mm256_cmpeq_epi16(
            _mm256_subs_epu16(_mm256_mullo_epi16(pair, _mm256_set1_epi16(0x7bdf)), _mm256_set1_epi16(2114)),
            _mm256_setzero_si256());
        const __m256i zlib = _mm256_and_si256(
            _mm256_cmpeq_epi16(_mm256_and_si256(pair, _mm256_set1_epi16(static_cast<short>(0x8f20))),
                               _mm256_set1_epi16(0x0800)),
            multiple);
        const __m256i other = _mm256_or_si256(_mm256_cmpeq_epi16(pair, _mm256_set1_epi16(0x504b)),
                                              _mm256_cmpeq_epi16(pair, _mm256_set1_epi16(0x1f8b)));
        return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(zlib, other))) & 0x55555555u;
    };
    const unsigned even = hits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
    const unsigned odd = hits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)));
    return even | (odd << 1);
}

// Bit i of Mask(at) is set when the pair at at[i] may open a stream.
template <unsigned (*Mask)(const std::uint8_t*), std::size_t kWidth>
std::size_t nextCandidateWide(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::size_t end)
{
    std::size_t p = from;
    for (; p + kWidth + 1 <= end && p + kWidth <= to; p += kWidth) {
        if (const unsigned mask = Mask(bytes + p); mask != 0)
            return p + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    return nextCandidateScalar(bytes, p, to, end);
}
#endif

using CandidateFinder = std::size_t (*)(const std::uint8_t*, std::size_t, std::size_t, std::size_t);

// Chosen once, as the scan's own paths are.
const CandidateFinder nextCandidate = [] {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return CandidateFinder(nextCandidateWide<mask256, 32>);
    return CandidateFinder(nextCandidateWide<mask128, 16>);
#else
    return CandidateFinder(nextCandidateScalar);
#endif
}();

unsigned le16(const std::uint8_t* p)
{
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}

}  // namespace

std::uint64_t inflateByteLimit(std::uint64_t inputSize, const InflateSettings& settings)
{
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t scaled =
        settings.factor != 0 && inputSize > kMax / settings.factor ? kMax : inputSize * settings.factor;
    return std::max(scaled, settings.floorBytes);
}

struct InflatingSource::Shared {
    InflateSettings settings;
    std::optional<std::uint64_t> inputSize;
    std::uint64_t outerStreamOffset = 0;  // where the outermost stream being inflated starts
    std::vector<std::string> notes;

    // Input of unknown size (a pipe) gets the floor: a limit that grew with
    // the bytes read so far would depend on how far each level had read.
    std::uint64_t limit() const { return inflateByteLimit(inputSize.value_or(0), settings); }
};

// One level of looking: reads from its upstream (the raw file, or the
// inflated bytes of a stream one level up), passes bytes on, and replaces the
// streams it recognises by their inflated bytes, examined by the next level.
class InflatingSource::Layer {
public:
    Layer(ByteSource& upstream, Shared& shared, int depth)
        : upstream_(upstream), shared_(shared), depth_(depth), reader_(*this),
          buffer_(new std::uint8_t[kBufferSize])
    {
    }

    ~Layer()
    {
        if (zReady_)
            inflateEnd(&z_);
    }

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
                break;
            case Mode::Stream: {
                const std::size_t n = child_ ? child_->read(out, capacity) : reader_.read(reinterpret_cast<char*>(out), capacity);
                if (n != 0) {
                    if (n != ByteSource::kNotReady) {
                        lastInflated_ = true;
                        lastOffset_ = streamOffset_;
                        lastKind_ = streamKind_;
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
        begin_ = end_ = 0;
        eof_ = false;
        consumedBefore_ = 0;
        if (child_)
            child_->reset();
        mode_ = Mode::Raw;
    }

    std::uint64_t position() const { return consumedBefore_ + begin_; }
    bool lastInflated() const { return lastInflated_; }
    std::uint64_t lastOffset() const { return lastOffset_; }
    ContainerKind lastKind() const { return lastKind_; }

private:
    enum class Mode { Raw, Prefix, Stream };
    enum class Fill { Got, NotReady, End };

    // The inflated bytes of the current stream, as a source for the next level.
    class StreamReader final : public ByteSource {
    public:
        explicit StreamReader(Layer& layer) : layer_(layer) {}
        std::size_t read(char* buffer, std::size_t capacity) override
        {
            return layer_.inflateInto(reinterpret_cast<std::uint8_t*>(buffer), capacity);
        }

    private:
        Layer& layer_;
    };

    void emitRaw(std::uint8_t* out, std::size_t n)
    {
        std::memcpy(out, buffer_.get() + begin_, n);
        lastInflated_ = false;
        lastOffset_ = position();
        lastKind_ = ContainerKind::File;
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
            const std::size_t got = upstream_.read(reinterpret_cast<char*>(buffer_.get() + end_), kBufferSize - end_);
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
        if (!eof_ && end_ - begin_ <= kLookahead && fill(begin_) == Fill::NotReady && end_ - begin_ <= kLookahead)
            return ByteSource::kNotReady;
        if (begin_ == end_)
            return 0;
        const std::size_t decidable = eof_ ? end_ : end_ - kLookahead;
        const std::size_t stop = std::min(decidable, begin_ + capacity);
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
        // Positions judged sixteen or thirty-two at a time by their first
        // two bytes; each survivor is then looked at closely.
        while (p < to) {
            const std::size_t q = nextCandidate(bytes, p, to, end_);
            if (q >= to)
                return to;
            if (startsStream(q))
                return q;
            p = q + 1;
        }
        return to;
    }


    // True when a stream starts at p; it is then set up to be read.
    bool startsStream(std::size_t p)
    {
        std::size_t dataStart = p;
        int windowBits = 0;
        if (!headerAt(p, dataStart, windowBits) || !tryStream(p, dataStart, windowBits))
            return false;
        // A zip member's local header stays in the output as it is.
        prefixEnd_ = dataStart;
        mode_ = Mode::Prefix;
        return true;
    }

    bool headerAt(std::size_t p, std::size_t& dataStart, int& windowBits) const
    {
        const std::uint8_t* b = buffer_.get() + p;
        const std::size_t available = end_ - p;
        if (b[0] == 'P') {
            if (available < kZipHeaderSize || b[1] != 'K' || b[2] != 3 || b[3] != 4)
                return false;
            const unsigned flags = le16(b + 6);
            if (le16(b + 8) != Z_DEFLATED || (flags & 1) != 0)  // deflated, not encrypted
                return false;
            dataStart = p + kZipHeaderSize + le16(b + 26) + le16(b + 28);
            windowBits = kRawDeflate;
            // A header too long to judge within the look-ahead is passed over.
            return dataStart - p <= kLookahead - kTrialInput && dataStart < end_;
        }
        if (available < 2)
            return false;
        if (b[0] == 0x1f) {
            if (available < 4 || b[1] != 0x8b || b[2] != Z_DEFLATED || (b[3] & 0xe0) != 0)
                return false;
            windowBits = kGzip;
            return true;
        }
        // zlib: a check value over the first two bytes, and no preset dictionary.
        if ((b[0] * 256u + b[1]) % 31 != 0 || (b[1] & 0x20) != 0)
            return false;
        windowBits = kZlib;
        return true;
    }

    bool prepareInflater(int windowBits)
    {
        if (zReady_)
            return inflateReset2(&z_, windowBits) == Z_OK;
        z_ = {};
        if (inflateInit2(&z_, windowBits) != Z_OK)
            throw std::bad_alloc();
        zReady_ = true;
        return true;
    }

    // Inflates the first bytes of a would-be stream; on success the stream
    // is ready to be read, its first bytes waiting in `trial_`.
    bool tryStream(std::size_t p, std::size_t dataStart, int windowBits)
    {
        if (!prepareInflater(windowBits))
            return false;
        const std::size_t input = std::min(end_ - dataStart, kTrialInput);
        z_.next_in = buffer_.get() + dataStart;
        z_.avail_in = static_cast<uInt>(input);
        z_.next_out = trial_.data();
        z_.avail_out = static_cast<uInt>(trial_.size());
        const int status = inflate(&z_, Z_NO_FLUSH);
        const std::size_t produced = trial_.size() - z_.avail_out;
        const bool inputShort = z_.avail_in == 0 && dataStart + input == end_ && eof_;
        const bool taken = status == Z_STREAM_END ||
                           ((status == Z_OK || status == Z_BUF_ERROR) &&
                            (z_.avail_out == 0 || (z_.avail_in == 0 && (!inputShort || produced > 0))));
        if (!taken)
            return false;
        streamResume_ = dataStart + (input - z_.avail_in);
        streamOffset_ = consumedBefore_ + dataStart;
        streamKind_ = windowBits == kGzip ? ContainerKind::Gzip
                      : windowBits == kZlib ? ContainerKind::Zlib
                                            : ContainerKind::Zip;
        if (depth_ == 0)
            shared_.outerStreamOffset = streamOffset_;
        trialBegin_ = 0;
        trialEnd_ = produced;
        inflated_ += produced;
        streamDone_ = status == Z_STREAM_END;
        // Until the first block boundary is seen, a broken stream is looked
        // at afresh from just past its header's first bytes.
        const std::size_t headerMinimum = windowBits == kGzip ? 10 : windowBits == kZlib ? 2 : 0;
        blockStart_ = consumedBefore_ + std::max(dataStart + headerMinimum, p + 1);
        blockStartKept_ = true;
        if (depth_ + 1 < kMaxDepth) {
            if (!child_)
                child_ = std::make_unique<Layer>(reader_, shared_, depth_ + 1);
        }
        return true;
    }

    std::size_t inflateInto(std::uint8_t* out, std::size_t capacity)
    {
        if (trialBegin_ < trialEnd_) {
            const std::size_t n = std::min(capacity, trialEnd_ - trialBegin_);
            std::memcpy(out, trial_.data() + trialBegin_, n);
            trialBegin_ += n;
            return n;
        }
        while (!streamDone_) {
            // At the input's end inflate is still asked: a match decoded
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
            const std::size_t input = std::min<std::size_t>(end_ - begin_, std::numeric_limits<uInt>::max());
            z_.next_in = buffer_.get() + begin_;
            z_.avail_in = static_cast<uInt>(input);
            z_.next_out = out;
            z_.avail_out = static_cast<uInt>(want);
            // Z_BLOCK stops at each block boundary, where a broken stream
            // will be looked at afresh.
            const int status = inflate(&z_, Z_BLOCK);
            begin_ += input - z_.avail_in;
            const std::size_t produced = want - z_.avail_out;
            inflated_ += produced;
            if (status == Z_STREAM_END)
                streamDone_ = true;
            else if (status != Z_OK && status != Z_BUF_ERROR)
                breakStream();
            else if (produced == 0 && begin_ == end_ && eof_)
                breakStream();  // cut short
            else if ((z_.data_type & 128) != 0)
                blockStart_ = consumedBefore_ + begin_ - ((z_.data_type & 7) != 0 ? 1 : 0);
            if (produced > 0)
                return produced;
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

    // Damage, or an end before the stream's end: what inflated stays, and
    // the bytes from the broken block on are looked at afresh, so text
    // stored after a cut-off stream is not lost inside it.
    void breakStream()
    {
        streamDone_ = true;
        if (blockStartKept_ && blockStart_ >= consumedBefore_ && blockStart_ - consumedBefore_ < begin_)
            begin_ = static_cast<std::size_t>(blockStart_ - consumedBefore_);
    }

    // Each level counts its own inflated bytes against the limit, so where
    // a level stops depends only on the bytes it reads, not on how far the
    // other levels have read ahead.
    std::uint64_t room() const
    {
        const std::uint64_t cap = shared_.limit();
        return inflated_ >= cap ? 0 : cap - inflated_;
    }

    void noteLimit()
    {
        shared_.notes.push_back("the compressed data at offset " + std::to_string(shared_.outerStreamOffset) +
                                " was cut off at " + std::to_string(shared_.limit()) +
                                " inflated bytes, the limit for this file");
    }

    void endStream()
    {
        if (child_)
            child_->reset();
        mode_ = Mode::Raw;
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

    Mode mode_ = Mode::Raw;
    std::size_t prefixEnd_ = 0;
    std::size_t streamResume_ = 0;
    std::uint64_t streamOffset_ = 0;
    ContainerKind streamKind_ = ContainerKind::File;
    bool streamDone_ = false;
    std::uint64_t inflated_ = 0;  // over every stream of this level, for the whole file
    std::uint64_t blockStart_ = 0;  // upstream offset of the current block's first byte
    bool blockStartKept_ = false;
    std::array<std::uint8_t, InflatingSource::kTrialBytes> trial_{};
    std::size_t trialBegin_ = 0;
    std::size_t trialEnd_ = 0;
    z_stream z_{};
    bool zReady_ = false;
    std::unique_ptr<Layer> child_;

    bool lastInflated_ = false;
    std::uint64_t lastOffset_ = 0;
    ContainerKind lastKind_ = ContainerKind::File;
};

InflatingSource::InflatingSource(ByteSource& raw, InflateSettings settings)
    : raw_(raw), shared_(std::make_unique<Shared>())
{
    shared_->settings = settings;
    shared_->inputSize = raw.size();
    top_ = std::make_unique<Layer>(raw, *shared_, 0);
}

InflatingSource::~InflatingSource() = default;

std::size_t InflatingSource::read(char* buffer, std::size_t capacity)
{
    if (capacity == 0)
        return 0;
    const std::size_t n = top_->read(reinterpret_cast<std::uint8_t*>(buffer), capacity);
    if (n == 0 || n == kNotReady)
        return n;
    if (listener_) {
        const bool inflated = top_->lastInflated();
        const std::uint64_t offset = top_->lastOffset();
        const bool sameRun = haveRun_ && inflated == runInflated_ &&
                             (inflated ? offset == runOffset_ : offset == runNextRaw_);
        if (!sameRun)
            listener_(OriginMark{outputPosition_, offset, inflated, top_->lastKind()});
        haveRun_ = true;
        runInflated_ = inflated;
        runOffset_ = offset;
        runNextRaw_ = offset + n;
    }
    outputPosition_ += n;
    return n;
}

void InflatingSource::waitReadable(int timeoutMs)
{
    // Only the raw source ever has nothing ready.
    raw_.waitReadable(timeoutMs);
}

std::uint64_t InflatingSource::rawBytesConsumed() const
{
    return top_->position();
}

void InflatingSource::setOriginListener(std::function<void(const OriginMark&)> listener)
{
    listener_ = std::move(listener);
}

const std::vector<std::string>& InflatingSource::notes() const
{
    return shared_->notes;
}

}  // namespace quarrow

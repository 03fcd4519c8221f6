#pragma once
// The raw bytes of a regular file on their way to the decoding source, read
// ahead on a thread of their own, with the streams in them decoded ahead on
// helper threads. Zip members and PDF
// streams lie one after another and do not depend on each other, so while
// the scan examines one, helpers inflate the next ones whole; when the
// decoding source reaches a stream it asks for the helper's decoding, and
// its decoder uses it only where it would have made that very decoding
// itself (StreamDecoder::offerDecodedAhead). Decoding is deterministic, so
// the output is the same whether a helper got there first or not; the
// choices (which start is a stream, the limits, the notes) all stay with the
// decoding source on the scan's thread.
//
// Memory is bounded: a few segments of raw bytes ahead of the scan, and a
// budget of decoded bytes waiting to be asked for, past which helpers wait.

#include "decode/stream_decoder.h"
#include "decode/stream_starts.h"
#include "io/byte_source.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quarrow {

struct StreamFormat;

// How the decoding source tries a stream, which the helpers follow so their
// decodings are the ones it would make.
struct AheadRules {
    std::size_t reach = 0;          // the most bytes one stream whole-decoded may span, header included
    std::size_t longestHeader = 0;  // longer headers are passed over
    std::size_t trialInput = 0;     // a stream's first decode(): input and output offered
    std::size_t trialOutput = 0;
};

class DecodeAhead final : public ByteSource {
public:
    // Raw bytes are cut into segments of `segmentBytes` (each scanned with
    // `rules.reach` more in view) and `helpers` threads decode ahead in them.
    // `waitForHelpers` (for tests): take() waits until they are past the stream.
    DecodeAhead(ByteSource& upstream, unsigned helpers, const AheadRules& rules, StreamStartFinder findStart,
                std::size_t segmentBytes, bool waitForHelpers = false);
    ~DecodeAhead() override;
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    std::size_t read(char* buffer, std::size_t capacity) override;
    std::optional<std::uint64_t> size() const override { return upstream_.size(); }

    // The decoding of the `format` stream whose data starts at raw offset
    // `dataStart`, when a helper made one (waiting while one is making it).
    // Asking also tells the helpers the scan has got this far: decodings
    // before it are dropped and no more are made there.
    std::shared_ptr<const DecodedAhead> take(std::uint64_t dataStart, const StreamFormat& format);

    // Decodings the helpers made and those taken, for the tests.
    std::uint64_t decodingsMade() const;
    std::uint64_t decodingsTaken() const;

    // Decoded bytes waiting past which helpers stop until the scan catches up.
    static constexpr std::uint64_t kHeldBudget = std::uint64_t{16} << 20;

private:
    // Stops and joins whichever threads are running; safe to call twice.
    void stopThreads();
    struct Segment {
        std::uint64_t offset = 0;  // of bytes[0] in the file
        std::unique_ptr<std::uint8_t[]> bytes;  // not cleared first: every byte used is read
        std::size_t size = 0;
        std::size_t scanEnd = 0;  // streams starting before it are this segment's; bytes up to it are served
    };
    struct Made {
        const StreamFormat* format;
        std::shared_ptr<const DecodedAhead> decoded;
    };

    void readerLoop();
    std::shared_ptr<const Segment> readSegment();
    void helperLoop();
    void decodeSegment(const Segment& segment, std::vector<std::unique_ptr<StreamDecoder>>& decoders);
    std::size_t decodeAt(const Segment& segment, std::size_t at, std::vector<std::unique_ptr<StreamDecoder>>& decoders);
    std::uint64_t scanAt() const;
    void dropBefore(std::uint64_t offset);

    ByteSource& upstream_;
    const AheadRules rules_;
    const StreamStartFinder findStart_;
    const std::size_t segmentBytes_;
    const std::size_t segmentsAhead_;
    const bool waitForHelpers_;

    // Buffers of segments done with, for the next ones: a fresh buffer of
    // this size is fresh pages, which cost more to fault in than to fill.
    // Declared before every holder of a segment, so it outlives them.
    std::mutex spareMutex_;
    std::vector<std::unique_ptr<std::uint8_t[]>> spare_;
    void recycle(Segment* segment);

    // The scan's thread only.
    std::shared_ptr<const Segment> current_;
    std::size_t servedInCurrent_ = 0;

    // The reading thread only.
    std::vector<std::uint8_t> carry_;  // the reach past the last segment's own bytes
    std::uint64_t nextOffset_ = 0;

    // Shared with the helpers, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<const Segment>> serving_;  // read, for the scan
    bool readerDone_ = false;
    std::exception_ptr failure_;  // thrown once every byte read before it is served
    std::deque<std::shared_ptr<const Segment>> waiting_;  // read, for the helpers
    std::map<std::uint64_t, Made> made_;
    std::vector<std::uint64_t> making_;  // data starts being decoded now
    std::map<std::uint64_t, std::uint64_t> finished_;  // segments helped, by offset, past doneUpTo_
    std::uint64_t doneUpTo_ = 0;  // every segment before it is helped
    std::uint64_t held_ = 0;
    // Also read without the lock: where the scan is, and whether anything
    // is made or being made, so the scan's many would-be starts in bytes
    // without streams cost no lock.
    std::atomic<std::uint64_t> scanAt_{0};
    std::atomic<std::size_t> pending_{0};
    std::uint64_t madeCount_ = 0;
    std::uint64_t takenCount_ = 0;
    bool stop_ = false;

    std::thread reader_;
    std::vector<std::thread> helpers_;
};

}  // namespace quarrow

#pragma once
// A byte source that looks inside compressed data: wrapped around the raw
// bytes of a file, it yields them in order, except that each stream it
// recognises (any format of the stream formats' table: a zip member stored
// with deflate, a gzip member, a zlib stream such as a PDF FlateDecode
// stream, an xz stream, a zstd frame, a bzip2 stream) is replaced by the
// bytes it decodes to. Streams found inside decoded bytes are followed too,
// up to kMaxDepth containers deep. The scan reads it like any other source.
//
// Compressed input is hostile input: nothing is held whole, each read
// decodes a bounded chunk, and the bytes decoded per stream and per file
// stop at a limit relative to the input size, with a note.

#include "base/scan_options.h"
#include "io/byte_source.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

struct StreamFormat;
class DecodeAhead;

struct DecodeSettings {
    static constexpr std::uint64_t kDefaultFactor = 100;
    static constexpr std::uint64_t kDefaultFloor = std::uint64_t{1} << 30;

    // Decoded bytes may reach `factor` times the input size, and at least
    // `floorBytes`, per file at each level of nesting (so per stream too).
    // Input of unknown size gets the floor.
    std::uint64_t factor = kDefaultFactor;
    std::uint64_t floorBytes = kDefaultFloor;

    // Threads that decode a regular file's streams ahead of the scan (see
    // decode/decode_ahead.h); none keeps all decoding on the scan's thread.
    // The output does not depend on them, nor on the segments they work in.
    unsigned helperThreads = 0;
    std::size_t aheadSegmentBytes = std::size_t{1} << 20;
    // For tests: the scan waits at each stream until the helpers are past
    // it, so every decoding they can make is offered.
    bool waitForHelpers = false;
};

// The most decoded bytes allowed for an input of `inputSize` bytes.
std::uint64_t decodedByteLimit(std::uint64_t inputSize, const DecodeSettings& settings);

// Where a run of the output came from: from `outputPosition` on, the bytes
// are the file's own bytes starting at `fileOffset` (stream null), or bytes
// decoded from the outermost compressed stream, of format `stream`, that
// starts at `fileOffset`.
struct OriginMark {
    std::uint64_t outputPosition = 0;
    std::uint64_t fileOffset = 0;
    const StreamFormat* stream = nullptr;
};

class DecodingSource final : public ByteSource {
public:
    static constexpr int kMaxDepth = 4;
    // A stream start is taken once its first 256 compressed bytes decode
    // without error, or this many bytes decode from fewer, or the whole
    // stream ends cleanly sooner: the false headers in random bytes almost
    // never pass. The bytes decoded on trial are kept, not decoded twice.
    static constexpr std::size_t kTrialBytes = 64 * 1024;
    // Refused trials cost time no limit on decoded bytes counts: at each
    // level they may spend the bytes the level has read plus this much at
    // full length, and as much again on shorter trials; then would-be starts
    // are passed over until the level has read more.
    static constexpr std::uint64_t kTrialWorkAllowance = std::uint64_t{16} << 20;

    // `tuning`: the stream-start finder follows its path, and a regular
    // file's own bytes are read ahead on a second thread, in blocks of its
    // read size, when it says so.
    explicit DecodingSource(ByteSource& raw, DecodeSettings settings = {}, const ScanOptions& tuning = {});
    ~DecodingSource() override;
    DecodingSource(const DecodingSource&) = delete;
    DecodingSource& operator=(const DecodingSource&) = delete;

    std::size_t read(char* buffer, std::size_t capacity) override;
    // The raw size: progress is measured against the file.
    std::optional<std::uint64_t> size() const override { return raw_.size(); }
    void waitReadable(int timeoutMs) override;
    // True at each change between a level's own bytes and a stream's decoded
    // bytes, at any depth, and between two streams.
    bool lastReadBeginsApart() const override { return beginsApart_; }

    // Raw bytes taken from the wrapped source so far.
    std::uint64_t rawBytesConsumed() const;
    // Bytes handed out by read() so far.
    std::uint64_t outputPosition() const { return outputPosition_; }

    // Called at each change between raw bytes and an outermost decoded
    // stream, before the first byte of the run is handed out.
    void setOriginListener(std::function<void(const OriginMark&)> listener);

    // Bytes read and decoded on trial for would-be streams that were refused,
    // at every level: work that the limit on decoded bytes does not count.
    std::uint64_t refusedTrialWork() const;

    // The most memory the decoders of all levels held at once while their
    // streams were read: within kDecoderMemoryLimit (decode/stream_decoder.h).
    std::uint64_t mostDecoderMemory() const;

    // Streams decoded ahead by helper threads, and those of them the scan
    // took; both 0 without helpers.
    std::uint64_t streamsDecodedAhead() const;
    std::uint64_t streamsTakenAhead() const;

    // Notes for the user, such as a stream stopped at the limit: per kind
    // and place (the file's own bytes, or an outermost stream), the first
    // few, then "and N more like it"; past the first few places, a count.
    std::vector<std::string> notes() const;

    // Called with each note of notes() as the decoding produces it, on the
    // reading thread; the counts come after, from noteCounts().
    void setNoteListener(std::function<void(const std::string&)> listener);

    // The counts of the notes not passed to the note listener, each line
    // naming the first note of its group.
    std::vector<std::string> noteCounts() const;

    struct Shared;
    class Layer;

private:
    ByteSource& raw_;
    std::unique_ptr<ByteSource> ahead_;  // raw_ read ahead, when it can be
    std::unique_ptr<DecodeAhead> decodeAhead_;  // between ahead_ (or raw_) and top_, with helpers
    std::unique_ptr<Shared> shared_;
    std::unique_ptr<Layer> top_;
    std::uint64_t outputPosition_ = 0;
    std::function<void(const OriginMark&)> listener_;
    bool haveRun_ = false;
    const StreamFormat* runStream_ = nullptr;
    std::uint64_t runOffset_ = 0;
    std::uint64_t runNextRaw_ = 0;
    std::uint64_t seamsSeen_ = 0;
    bool beginsApart_ = false;
};

}  // namespace quarrow

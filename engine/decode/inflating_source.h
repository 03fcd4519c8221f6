#pragma once
// A byte source that looks inside compressed data: wrapped around the raw
// bytes of a file, it yields them in order, except that each stream it
// recognises (a zip member stored with deflate, a gzip member, a zlib stream
// such as a PDF FlateDecode stream or a PNG zTXt chunk, an xz stream, a zstd
// frame, a bzip2 stream) is replaced by the bytes it decompresses to.
// Streams found inside decompressed bytes are followed too, up to kMaxDepth
// containers deep. The scan reads it like any other source.
//
// Compressed input is hostile input: nothing is held whole, each read
// inflates a bounded chunk, and the bytes inflated per stream and per file
// stop at a limit relative to the input size, with a note.

#include "io/byte_source.h"
#include "base/origin.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

struct InflateSettings {
    static constexpr std::uint64_t kDefaultFactor = 100;
    static constexpr std::uint64_t kDefaultFloor = std::uint64_t{1} << 30;

    // Inflated bytes may reach `factor` times the input size, and at least
    // `floorBytes`, per file at each level of nesting (so per stream too).
    // Input of unknown size gets the floor.
    std::uint64_t factor = kDefaultFactor;
    std::uint64_t floorBytes = kDefaultFloor;
};

// The most inflated bytes allowed for an input of `inputSize` bytes.
std::uint64_t inflateByteLimit(std::uint64_t inputSize, const InflateSettings& settings);

// Where a run of the output came from: from `outputPosition` on, the bytes
// are the file's own bytes starting at `fileOffset` (inflated == false), or
// bytes inflated from the compressed stream that starts at `fileOffset`,
// held in a container of `kind` (File for the file's own bytes).
struct OriginMark {
    std::uint64_t outputPosition = 0;
    std::uint64_t fileOffset = 0;
    bool inflated = false;
    ContainerKind kind = ContainerKind::File;
};

class InflatingSource final : public ByteSource {
public:
    static constexpr int kMaxDepth = 4;
    // A stream start is taken once its first 256 compressed bytes inflate
    // without error, or this many bytes inflate from fewer, or the whole
    // stream ends cleanly sooner: the false headers in random bytes almost
    // never pass. The bytes inflated on trial are kept, not inflated twice.
    static constexpr std::size_t kTrialBytes = 64 * 1024;

    explicit InflatingSource(ByteSource& raw, InflateSettings settings = {});
    ~InflatingSource() override;
    InflatingSource(const InflatingSource&) = delete;
    InflatingSource& operator=(const InflatingSource&) = delete;

    std::size_t read(char* buffer, std::size_t capacity) override;
    // The raw size: progress is measured against the file.
    std::optional<std::uint64_t> size() const override { return raw_.size(); }
    void waitReadable(int timeoutMs) override;

    // Raw bytes taken from the wrapped source so far.
    std::uint64_t rawBytesConsumed() const;
    // Bytes handed out by read() so far.
    std::uint64_t outputPosition() const { return outputPosition_; }

    // Called at each change between raw bytes and an outermost inflated
    // stream, before the first byte of the run is handed out.
    void setOriginListener(std::function<void(const OriginMark&)> listener);

    // Notes for the user, such as a stream stopped at the limit.
    const std::vector<std::string>& notes() const;

    struct Shared;
    class Layer;

private:
    ByteSource& raw_;
    std::unique_ptr<ByteSource> ahead_;  // raw_ read ahead, when it can be
    std::unique_ptr<Shared> shared_;
    std::unique_ptr<Layer> top_;
    std::uint64_t outputPosition_ = 0;
    std::function<void(const OriginMark&)> listener_;
    bool haveRun_ = false;
    bool runInflated_ = false;
    std::uint64_t runOffset_ = 0;
    std::uint64_t runNextRaw_ = 0;
};

}  // namespace quarrow

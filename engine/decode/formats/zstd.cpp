// zstd frames, with libzstd's streaming decoder; a frame whose window is
// past 2^kZstdWindowLogMax bytes, or past the memory it is allowed, is
// refused before anything is allocated.
#include "decode/stream_format.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace quarrow {
namespace {

// zstd's smallest window, as a power of two (ZSTD_WINDOWLOG_ABSOLUTEMIN,
// which zstd.h shows only to static linking).
constexpr int kZstdWindowLogMin = 10;

class ZstdDecoder final : public StreamDecoder {
public:
    ZstdDecoder() : context_(ZSTD_createDCtx())
    {
        if (context_ == nullptr ||
            ZSTD_isError(ZSTD_DCtx_setParameter(context_, ZSTD_d_windowLogMax, kZstdWindowLogMax))) {
            ZSTD_freeDCtx(context_);
            throw std::bad_alloc();
        }
    }

    ~ZstdDecoder() override { ZSTD_freeDCtx(context_); }

    bool begin() override
    {
        // Keeps the parameters and the memory of the frame before.
        hint_ = SIZE_MAX;
        return !ZSTD_isError(ZSTD_DCtx_reset(context_, ZSTD_reset_session_only)) &&
               !ZSTD_isError(ZSTD_DCtx_setParameter(context_, ZSTD_d_windowLogMax, windowLogMax_));
    }

    // The largest window that fits, as a power of two (at least zstd's least).
    void limitMemory(std::uint64_t bytes) override
    {
        int log = kZstdWindowLogMin;
        while (log < kZstdWindowLogMax && (std::uint64_t{1} << (log + 1)) <= bytes)
            ++log;
        windowLogMax_ = log;
    }

    std::uint64_t memoryUse() const override { return ZSTD_sizeof_DCtx(context_); }

    Step decode(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize,
                bool /*stopAtBlocks*/) override
    {
        // On an error libzstd reports nothing taken or given in that call,
        // not even the blocks it decoded before the damage; handed its hint,
        // the bytes up to the end of the next block, it decodes one block a
        // call and the blocks before the damage are kept.
        ZSTD_inBuffer input{in, std::min(inSize, hint_), 0};
        ZSTD_outBuffer output{out, outSize, 0};
        const std::size_t result = ZSTD_decompressStream(context_, &output, &input);
        hint_ = ZSTD_isError(result) || result == 0 ? SIZE_MAX : result;
        Step step;
        step.consumed = input.pos;
        step.produced = output.pos;
        if (ZSTD_isError(result)) {
            switch (ZSTD_getErrorCode(result)) {
            case ZSTD_error_frameParameter_windowTooLarge:
                step.status = Status::OverMemory;
                break;
            case ZSTD_error_memory_allocation:
                throw std::bad_alloc();
            default:
                step.status = Status::Broken;
                break;
            }
        } else if (result == 0) {
            step.status = Status::End;  // the frame is decoded and handed out whole
        }
        return step;
    }


private:
    ZSTD_DCtx* context_;
    std::size_t hint_ = SIZE_MAX;
    int windowLogMax_ = kZstdWindowLogMax;
};

// The frame magic, then a frame header without its reserved bit.
std::optional<std::size_t> zstdHeader(const std::uint8_t* b, std::size_t available)
{
    if (available < 5 || b[2] != 0x2f || b[3] != 0xfd || (b[4] & 0x08) != 0)
        return std::nullopt;
    return 0;
}

std::unique_ptr<StreamDecoder> makeZstdDecoder()
{
    return std::make_unique<ZstdDecoder>();
}

}  // namespace

namespace formats {
extern const StreamFormat zstd = {
    .name = "zstd",
    .opening = {0xffff, 0x28b5},
    .header = zstdHeader,
    .headerBytes = 4,  // the magic
    .makeDecoder = makeZstdDecoder,
};
}  // namespace formats

}  // namespace quarrow

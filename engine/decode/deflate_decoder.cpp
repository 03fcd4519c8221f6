#include "decode/deflate_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace quarrow {
namespace {

std::atomic<bool> referenceOnly{false};

// The first call of a stream is its trial, on a few hundred bytes; longer
// first calls (a caller handing the whole stream at once) keep zlib.
constexpr std::size_t kMaxTrialKept = 4096;

class DeflateDecoder final : public StreamDecoder {
public:
    DeflateDecoder(DeflateWrapping wrapping, bool fast, DeflateCheckReader readCheck)
        : wrapping_(wrapping), windowBits_(windowBitsFor(wrapping)), fast_(fast), readCheck_(readCheck)
    {
    }

    ~DeflateDecoder() override
    {
        if (ready_)
            inflateEnd(&z_);
    }

    bool begin() override
    {
        calls_ = 0;
        trialInput_.clear();
        trialOutput_ = 0;
        check_.reset();
        handingOut_ = false;
        offered_.reset();
        handedAhead_.reset();
        outputRoom_ = std::numeric_limits<std::uint64_t>::max();
        if (ready_)
            return inflateReset2(&z_, windowBits_) == Z_OK;
        z_ = {};
        if (inflateInit2(&z_, windowBits_) != Z_OK)
            throw std::bad_alloc();
        ready_ = true;
        return true;
    }

    void takeHeader(const std::uint8_t* header, std::size_t size) override
    {
        if (readCheck_)
            check_ = readCheck_(header, size);
    }

    void limitOutput(std::uint64_t bytes) override { outputRoom_ = bytes; }

    Step decode(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize,
                bool stopAtBlocks) override
    {
        if (handingOut_)
            return handOut(out, outSize);
        ++calls_;
        if (fast_ && calls_ == 2 && (takeOffered(inSize) || inflateWhole(in, inSize)))
            return handOut(out, outSize);
        const Step step = inflateWithZlib(in, inSize, out, outSize, stopAtBlocks);
        if (fast_ && calls_ == 1) {
            if (step.status == Status::Ok && step.consumed <= kMaxTrialKept) {
                trialInput_.assign(in, in + step.consumed);
                trialOutput_ = step.produced;
            } else {
                calls_ = 2;  // no fast path for this stream
            }
        }
        return step;
    }

    bool resumesAtBlocks() const override { return true; }

    std::shared_ptr<const DecodedAhead> decodeAhead(const std::uint8_t* header, std::size_t headerSize,
                                                    const std::uint8_t* data, std::size_t available,
                                                    std::size_t trialInput, std::size_t trialOutput,
                                                    const std::function<bool()>& beforeWhole) override
    {
        if (!fast_ || !begin())
            return nullptr;
        takeHeader(header, headerSize);
        // The trial first, as the decoding source makes it: the fast path
        // begins where it ends, and only a trial it keeps leads to one.
        if (aheadTrial_.size() < trialOutput)
            aheadTrial_.resize(trialOutput);
        const Step trial = inflateWithZlib(data, std::min(available, trialInput), aheadTrial_.data(), trialOutput, false);
        if (trial.status != Status::Ok || trial.consumed > kMaxTrialKept || !beforeWhole())
            return nullptr;
        const auto inflated = inflater_.inflate(wrapping_, check_, data, trial.consumed, data + trial.consumed,
                                                available - trial.consumed, WholeStreamInflater::kMaxOutput);
        if (!inflated || inflated->size < trial.produced)
            return nullptr;
        auto decoded = std::make_shared<DecodedAhead>();
        decoded->trialInput = trial.consumed;
        decoded->trialOutput = trial.produced;
        decoded->bytes = std::make_unique_for_overwrite<std::uint8_t[]>(inflated->size);
        std::memcpy(decoded->bytes.get(), inflated->bytes, inflated->size);
        decoded->size = inflated->size;
        decoded->streamEnd = trial.consumed + inflated->streamEnd;
        decoded->needed = trial.consumed + inflated->lookedAt;
        return decoded;
    }

    void offerDecodedAhead(std::shared_ptr<const DecodedAhead> decoded) override { offered_ = std::move(decoded); }

private:
    // The decoding done ahead stands in for inflateWhole only where that
    // would have answered with it: the same trial, so the same bytes in the
    // same two pieces, all it looked at within the input at hand, and its
    // output within the same bound. Anything else is decided here as ever.
    bool takeOffered(std::size_t inSize)
    {
        if (!offered_)
            return false;
        std::shared_ptr<const DecodedAhead> decoded = std::move(offered_);
        offered_.reset();
        const std::uint64_t room = outputRoom_ - std::min<std::uint64_t>(outputRoom_, 1);
        const std::uint64_t most = std::min<std::uint64_t>(room, WholeStreamInflater::kMaxOutput - trialOutput_);
        if (decoded->trialInput != trialInput_.size() || decoded->trialOutput != trialOutput_ ||
            decoded->needed - decoded->trialInput > inSize || decoded->size > trialOutput_ + most)
            return false;
        next_ = decoded->bytes.get() + trialOutput_;
        left_ = decoded->size - trialOutput_;
        streamEnd_ = decoded->streamEnd - decoded->trialInput;
        handedAhead_ = std::move(decoded);
        handingOut_ = true;
        return true;
    }

    // The stream from its first byte: the trial's input, then what follows
    // it now. The trial's output was handed out already, by zlib.
    bool inflateWhole(const std::uint8_t* in, std::size_t inSize)
    {
        // Strictly below the room left, so the scan's output limit is never
        // reached on this path: where zlib stops at the limit is its own.
        const std::uint64_t room = outputRoom_ - std::min<std::uint64_t>(outputRoom_, 1);
        const std::uint64_t most = std::min<std::uint64_t>(room, WholeStreamInflater::kMaxOutput - trialOutput_);
        const auto inflated = inflater_.inflate(wrapping_, check_, trialInput_.data(), trialInput_.size(), in, inSize,
                                                trialOutput_ + most);
        if (!inflated || inflated->size < trialOutput_)
            return false;
        // Nothing is taken from the input until the last bytes are handed
        // out, so the caller's input stays as it was for the calls between.
        next_ = inflated->bytes + trialOutput_;
        left_ = inflated->size - trialOutput_;
        streamEnd_ = inflated->streamEnd;
        handingOut_ = true;
        return true;
    }

    Step handOut(std::uint8_t* out, std::size_t outSize)
    {
        Step step;
        step.produced = std::min(outSize, left_);
        std::memcpy(out, next_, step.produced);
        next_ += step.produced;
        left_ -= step.produced;
        if (left_ == 0) {
            step.consumed = streamEnd_;
            step.status = Status::End;
            handingOut_ = false;
            handedAhead_.reset();
        }
        return step;
    }

    Step inflateWithZlib(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize,
                         bool stopAtBlocks)
    {
        const auto input = static_cast<uInt>(std::min<std::size_t>(inSize, std::numeric_limits<uInt>::max()));
        const auto room = static_cast<uInt>(std::min<std::size_t>(outSize, std::numeric_limits<uInt>::max()));
        z_.next_in = const_cast<Bytef*>(in);
        z_.avail_in = input;
        z_.next_out = out;
        z_.avail_out = room;
        // Z_BLOCK stops at each block boundary, where a broken stream will
        // be looked at afresh.
        const int status = inflate(&z_, stopAtBlocks ? Z_BLOCK : Z_NO_FLUSH);
        Step step;
        step.consumed = input - z_.avail_in;
        step.produced = room - z_.avail_out;
        if (status == Z_STREAM_END) {
            step.status = Status::End;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            step.status = Status::Broken;
        } else if (stopAtBlocks && (z_.data_type & 128) != 0) {
            // The block starts in the last byte taken when bits of it are left;
            // a call that took nothing can still end a block whose last codes
            // were held from the call before, and then that byte was taken earlier.
            const bool bitsLeft = (z_.data_type & 7) != 0;
            step.blockStart = static_cast<std::ptrdiff_t>(step.consumed) - (bitsLeft ? 1 : 0);
        }
        return step;
    }

    static int windowBitsFor(DeflateWrapping wrapping)
    {
        switch (wrapping) {
        case DeflateWrapping::Raw:
            return -MAX_WBITS;
        case DeflateWrapping::Zlib:
            return MAX_WBITS;
        case DeflateWrapping::Gzip:
            return MAX_WBITS + 16;
        }
        return MAX_WBITS;
    }

    DeflateWrapping wrapping_;
    int windowBits_;
    bool fast_;
    DeflateCheckReader readCheck_;
    z_stream z_{};
    bool ready_ = false;

    // The fast path, per stream.
    int calls_ = 0;
    std::vector<std::uint8_t> trialInput_;
    std::size_t trialOutput_ = 0;
    std::optional<DeflateCheck> check_;
    std::uint64_t outputRoom_ = std::numeric_limits<std::uint64_t>::max();
    WholeStreamInflater inflater_;
    bool handingOut_ = false;
    const std::uint8_t* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t streamEnd_ = 0;
    std::shared_ptr<const DecodedAhead> offered_;
    std::shared_ptr<const DecodedAhead> handedAhead_;  // kept while its bytes are handed out
    std::vector<std::uint8_t> aheadTrial_;
};

}  // namespace

std::unique_ptr<StreamDecoder> makeDeflateDecoder(DeflateWrapping wrapping, DeflateCheckReader readCheck)
{
    return std::make_unique<DeflateDecoder>(wrapping, !referenceOnly.load(std::memory_order_relaxed), readCheck);
}

std::unique_ptr<StreamDecoder> makeReferenceDeflateDecoder(DeflateWrapping wrapping)
{
    return std::make_unique<DeflateDecoder>(wrapping, false, nullptr);
}

void useReferenceInflate(bool reference)
{
    referenceOnly.store(reference, std::memory_order_relaxed);
}

}  // namespace quarrow

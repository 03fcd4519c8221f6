#pragma once
// Standard input as a byte source that Ctrl-C can always stop. The descriptor
// is shared with the shell, so it is not switched to non-blocking mode (that
// would leak into the terminal); instead every read first waits a short slice
// for bytes, and a silent terminal or pipe answers kNotReady in between.

#include "io/byte_source.h"

namespace quarrow::cli {

class StdinSource final : public ByteSource {
public:
    explicit StdinSource(int descriptor) : descriptor_(descriptor) {}

    std::size_t read(char* buffer, std::size_t capacity) override;
    std::optional<std::uint64_t> size() const override;
    void waitReadable(int timeoutMs) override;

private:
    static constexpr int kSliceMs = 50;
    int descriptor_;
};

}  // namespace quarrow::cli

#pragma once
// The bytes a scan reads from an opened file: as they are, or, when looking
// inside compressed data, with each stream inflated in place and where every
// run of bytes lies in the file recorded, for the sinks that place rows and
// strings there (OriginRowSink, OriginStringSink).

#include "decode/inflating_source.h"
#include "decode/origin_map.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

class ScanInput {
public:
    ScanInput(ByteSource& file, const std::optional<InflateSettings>& inflate) : file_(file)
    {
        if (inflate) {
            inflating_ = std::make_unique<InflatingSource>(file, *inflate);
            inflating_->setOriginListener(origins_.listener());
        }
    }
    ScanInput(const ScanInput&) = delete;
    ScanInput& operator=(const ScanInput&) = delete;

    ByteSource& bytes() { return inflating_ ? static_cast<ByteSource&>(*inflating_) : file_; }
    // Null unless looking inside compressed data.
    const InflatingSource* inflating() const { return inflating_.get(); }
    OriginMap& origins() { return origins_; }

    // Notes from looking inside, such as a stream cut off at its limit.
    std::vector<std::string> notes() const { return inflating_ ? inflating_->notes() : std::vector<std::string>{}; }

private:
    ByteSource& file_;
    OriginMap origins_;  // before the source that reports into it
    std::unique_ptr<InflatingSource> inflating_;
};

}  // namespace quarrow

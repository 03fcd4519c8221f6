#pragma once
// Sinks that sit between a scan of an InflatingSource and the real sink, and
// hand rows and strings on placed in the file rather than in the inflated
// output: the window, the command line and the strings mode share them.

#include "decode/origin_map.h"
#include "rows/row_sink.h"
#include "strings/strings_scan.h"

namespace quarrow {

class OriginRowSink final : public RowSink {
public:
    OriginRowSink(RowSink& inner, OriginMap& origins) : inner_(inner), origins_(origins) {}

    void appendRow(std::string_view row, std::uint64_t offset) override;
    bool keepGoing(const ScanProgress& progress) override;
    bool takesRowParts() const override { return inner_.takesRowParts(); }
    void appendRowPart(std::string_view part, std::uint64_t rowOffset) override;
    void approveRowBuffer(std::uint64_t bytes) override { inner_.approveRowBuffer(bytes); }

private:
    RowSink& inner_;
    OriginMap& origins_;
};

// Also fills in each string's origin.
class OriginStringSink final : public StringSink {
public:
    OriginStringSink(StringSink& inner, OriginMap& origins) : inner_(inner), origins_(origins) {}

    void found(const FoundString& string) override;
    bool keepGoing(const ScanProgress& progress) override;

private:
    StringSink& inner_;
    OriginMap& origins_;
};

}  // namespace quarrow

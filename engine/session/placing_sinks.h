#pragma once
// The sinks a session puts between a scan of a DecodingSource and the
// caller's sink: they hand rows and strings on placed in the file rather than
// in the decoded output, and progress in the file's bytes. For the session
// (and the tests that watch the origin map); programs use ScanSession.

#include "decode/decoding_source.h"
#include "decode/origin_map.h"
#include "rows/row_sink.h"
#include "strings/found_string.h"

namespace quarrow::detail {

// Progress through the file, not through the decoded bytes; the marks of
// the runs no row or string can start in any more go.
ScanProgress placedProgress(const ScanProgress& progress, OriginMap& origins, const DecodingSource& source);

class PlacingRowSink final : public RowSink {
public:
    PlacingRowSink(RowSink& inner, OriginMap& origins, const DecodingSource& source)
        : inner_(inner), origins_(origins), source_(source)
    {
    }

    void appendRow(std::string_view row, std::uint64_t offset) override;
    bool keepGoing(const ScanProgress& progress) override;
    bool takesRowParts() const override { return inner_.takesRowParts(); }
    void appendRowPart(std::string_view part, std::uint64_t rowOffset) override;
    void approveRowBuffer(std::uint64_t bytes) override { inner_.approveRowBuffer(bytes); }

private:
    RowSink& inner_;
    OriginMap& origins_;
    const DecodingSource& source_;
};

// Also fills in each string's origin.
class PlacingStringSink final : public StringSink {
public:
    PlacingStringSink(StringSink& inner, OriginMap& origins, const DecodingSource& source)
        : inner_(inner), origins_(origins), source_(source)
    {
    }

    void found(const FoundString& string) override;
    bool keepGoing(const ScanProgress& progress) override;

private:
    StringSink& inner_;
    OriginMap& origins_;
    const DecodingSource& source_;
};

}  // namespace quarrow::detail

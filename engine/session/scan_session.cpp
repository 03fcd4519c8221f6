/*
 * Picks between scanning the file directly and scanning through a DecodingSource. When decoding,
 * an origin map records where the decoded runs lie, and the placing sinks wrap the caller's sink
 * for the length of one call. Notes and the note listener forward to the decoding source; without
 * one, the notes are empty and the listener is dropped.
 */
#include "session/scan_session.h"

#include "base/char_filter.h"
#include "decode/origin_map.h"
#include "session/placing_sinks.h"

namespace quarrow {

ScanSession::ScanSession(ByteSource& file, const SessionSettings& settings) : file_(file), settings_(settings)
{
    // The map is created and its listener attached before any read, so the map covers every
    // decoded byte from the first.
    if (settings_.lookInside) {
        origins_ = std::make_unique<OriginMap>();
        decoding_ = std::make_unique<DecodingSource>(file_, *settings_.lookInside, settings_.tuning);
        decoding_->setOriginListener(origins_->listener());
    }
}

ScanSession::~ScanSession() = default;

ScanOutcome ScanSession::scanRows(const ScanLimits& limits, const CharFilter& filter, RowSink& sink)
{
    // Without decoding, the caller's sink is used as is, since the offsets are already file
    // offsets.
    if (!decoding_)
        return scanSource(file_, limits, filter, sink, settings_.tuning);
    // The wrapper lives only for this call and refers to origins_ and decoding_, which the session
    // owns.
    detail::PlacingRowSink placed(sink, *origins_, *decoding_);
    return scanSource(*decoding_, limits, filter, placed, settings_.tuning);
}

StringsEnd ScanSession::scanStrings(const StringsOptions& options, StringSink& sink)
{
    if (!decoding_)
        return quarrow::scanStrings(file_, options, sink, settings_.tuning);
    detail::PlacingStringSink placed(sink, *origins_, *decoding_);
    return quarrow::scanStrings(*decoding_, options, placed, settings_.tuning);
}

std::vector<std::string> ScanSession::notes() const
{
    return decoding_ ? decoding_->notes() : std::vector<std::string>{};
}

void ScanSession::setNoteListener(std::function<void(const std::string&)> listener)
{
    // Without a decoding source, the listener is not kept.
    if (decoding_)
        decoding_->setNoteListener(std::move(listener));
}

std::vector<std::string> ScanSession::noteCounts() const
{
    return decoding_ ? decoding_->noteCounts() : std::vector<std::string>{};
}

}  // namespace quarrow

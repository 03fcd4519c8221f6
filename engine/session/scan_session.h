#pragma once
// One way into a scan, for every program that runs one. A session takes an
// opened file and the settings decided once for it: whether to look inside
// compressed data, and how to read (read size, reading ahead, the inner
// loops' path: see ScanOptions). It then runs one scan, rows or strings, into
// the caller's sink, which gets
//   - each row or string at its offset in the file: one decoded from a
//     compressed stream at the offset where its outermost stream starts,
//     one of the file's own bytes at its own offset, so offsets never
//     decrease (strings also carry their Origin when looking inside);
//   - progress in the file's bytes, however many bytes decoding yields.
//
//     const auto file = FileSource::open(path);
//     ScanSession session(*file, {.lookInside = DecodeSettings{}});
//     session.scanStrings(options, sink);
//     for (const std::string& note : session.notes())
//         ...
//
// A program that says the notes as they come sets a note listener, and says
// noteCounts() at the end instead of notes().
//
// Errors are thrown as the scans throw them (quarrow::Error); what reached
// the sink before stays there, and notes() still answers.

#include "decode/decoding_source.h"
#include "rows/scan.h"
#include "strings/strings_scan.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

class CharFilter;
class OriginMap;

struct SessionSettings {
    // Set: compressed streams are looked inside, within these limits.
    std::optional<DecodeSettings> lookInside = std::nullopt;
    // How the file is read and examined, for the scan and the decoding alike.
    ScanOptions tuning = {};
};

class ScanSession {
public:
    // `file` must outlive the session.
    explicit ScanSession(ByteSource& file, const SessionSettings& settings = {});
    ~ScanSession();
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    // The rows of the file (see rows/scan.h). Runs once per session.
    ScanOutcome scanRows(const ScanLimits& limits, const CharFilter& filter, RowSink& sink);

    // The strings of the file (see strings/strings_scan.h). Runs once per session.
    StringsEnd scanStrings(const StringsOptions& options, StringSink& sink);

    bool looksInside() const { return decoding_ != nullptr; }

    // Notes for the user from looking inside, such as a stream cut off at its
    // limit; none without. Per kind and place, the first few, then a count.
    std::vector<std::string> notes() const;

    // Called with each note as the scan meets it (on the scan's thread), so a
    // program can say it while the scan goes on; set before the scan. The
    // counts of the notes it was not called for come from noteCounts().
    void setNoteListener(std::function<void(const std::string&)> listener);
    std::vector<std::string> noteCounts() const;

private:
    ByteSource& file_;
    SessionSettings settings_;
    std::unique_ptr<OriginMap> origins_;  // before the source that reports into it
    std::unique_ptr<DecodingSource> decoding_;
};

}  // namespace quarrow

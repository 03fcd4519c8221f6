#pragma once
// Finds in the strings a strings-mode scan hands on: a StringSink that
// gathers strings into batches for the Finder, places every find in the file
// and hands it to a FindSink. Three things need more than one string:
// - UTF-16 text is read both ways: "A\0B\0C\0" is little-endian text and, one
//   byte on, big-endian text one character shorter. Of two UTF-16 strings of
//   opposite byte orders that start one byte apart, only the longer (or, the
//   same length, the one at an even offset) is looked at, so a find is not
//   reported twice.
// - PEM blocks whose lines came as strings of their own are joined (PemLines).
// - The text a base64 blob decodes to is scanned for strings again, with the
//   same settings, and looked at for every chosen kind, to a depth of
//   kMaxBase64Depth; those finds are placed at the blob, their detail says
//   "in base64".
// Memory is bounded: a batch holds at most about kBatchBytes of text (or one
// string, which the strings mode bounds), and a PEM block kMaxPemBlock.

#include "find/charset_positions.h"
#include "find/finder.h"
#include "find/find_sink.h"
#include "find/pem_blocks.h"
#include "find/text_run.h"
#include "strings/strings_scan.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

// Lets the strings mode leave out the single-byte runs that cannot hold a
// find of `kinds`, where each kind's finds hold one of a few bytes. Nothing
// else changes: a single-byte string never comes between the two readings
// of one UTF-16 text, which FindScan pairs, as strings come in order of
// offset and a single-byte run cannot start where the second reading does.
void leaveOutRunsWithoutFinds(StringsOptions& strings, KindSet kinds);

class FindScan final : public StringSink {
public:
    static constexpr std::size_t kBatchBytes = 64 * 1024;
    static constexpr int kMaxBase64Depth = 2;

    // `strings` are the settings the strings came from, used again on what
    // base64 blobs decode to.
    FindScan(Finder& finder, FindSink& sink, const StringsOptions& strings);

    void found(const FoundString& string) override;
    bool keepGoing(const ScanProgress& progress) override;

    // Looks at the strings still gathered; call once the scan has ended.
    void finish();

    // Strings looked at so far (UTF-16 shadows left out).
    std::uint64_t stringsLookedAt() const { return looked_; }

private:
    // What is kept of a text until it is looked at. Its TextRun is made only
    // when something is found in it: most texts hold nothing, and a TextRun
    // per string made a sixth of a scan's time.
    struct Held {
        std::uint64_t offset;
        std::uint32_t origin;  // in origins_, or kNoOrigin
        StringEncoding encoding;
        std::uint8_t charset;
    };
    static constexpr std::uint32_t kNoOrigin = UINT32_MAX;

    void add(const FoundString& string);
    // The run of a held text; a charset run's positions stay valid until
    // the next call.
    TextRun runOf(std::size_t index) const;
    std::optional<Origin> originOf(const Held& held) const;
    bool shadowedBy(std::size_t earlier, const FoundString& later, bool& laterWins) const;
    void letGo(std::size_t count);
    void lookAt(std::size_t count);
    void handOn(const TextRun& run, const TextMatch& match, int depth);
    void lookInsideBase64(const TextRun& blobRun, const TextMatch& blob, int depth);
    PemLines& pemLinesFor(std::string_view encoding);

    Finder& finder_;
    FindSink& sink_;
    StringsOptions strings_;
    TextBatch batch_;
    std::vector<Held> held_;  // one per text of the batch
    std::vector<Origin> origins_;
    std::optional<std::size_t> openUtf16_;  // a text whose UTF-16 shadow may still come
    std::vector<BatchMatch> matches_;
    std::vector<KindSet> lookedFor_;
    std::vector<std::pair<std::string, PemLines>> pem_;
    int pemGathering_ = 0;  // of pem_, how many gather a block
    std::string detail_;
    std::uint64_t looked_ = 0;
    mutable CharsetPositions charsetPositions_;
};

}  // namespace quarrow

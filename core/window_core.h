#pragma once
// What the window works on, without the window: the rows of the latest scan,
// LastLine, SearchStart and the file shown, with the commands that change
// them. The commands take plain values and return outcomes; the window turns
// outcomes into captions, the line indicator and the selection. Failures are
// quarrow::Error exceptions carrying the message the user sees.

#include "base/file_place.h"
#include "base/symbols.h"
#include "decode/decoding_source.h"
#include "results/row_search.h"
#include "rows/scan.h"
#include "stores/row_store.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {
class ResultSave;
}

namespace quarrow::core {

// The settings one scan ran with.
struct ScanSettings {
    ScanLimits limits;
    SymbolSet symbols{};
    // Set: compressed streams are looked inside, decoded in place.
    std::optional<DecodeSettings> lookInside = std::nullopt;
    // View > "Map disk images to files": the file is read as a disk image
    // and mapped to its files (see core/mapped_input.h).
    bool mapFiles = false;
};

// Asked after every read of a scan; false stops it the way the line limit does.
using KeepScanning = std::function<bool(const ScanProgress&)>;

class WindowCore {
public:
    WindowCore() = default;
    WindowCore(const WindowCore&) = delete;
    WindowCore& operator=(const WindowCore&) = delete;

    const RowStore& rows() const { return rows_; }
    // The store's limits can be tuned (tests, benchmarks); its rows change
    // only through the commands below.
    RowStore& rowStore() { return rows_; }

    const std::string& SourceFile() const { return sourceFile_; }
    std::int64_t SearchStart() const { return searchStart_; }
    std::int64_t LastLine() const { return lastLine_; }
    const std::optional<ScanSettings>& lastScanSettings() const { return lastScan_; }
    // Notes from the last scan for the user, such as decoding stopped at its limit.
    const std::vector<std::string>& scanNotes() const { return scanNotes_; }
    // Which of a disk image's files holds each offset of the last scan, when
    // it mapped the image; null otherwise. Asked per row only when shown.
    const PlaceFinder* places() const { return places_.get(); }

    // The file the next scan reads (8-bit path, as the system gives it).
    void setSourceFile(std::string path) { sourceFile_ = std::move(path); }

    // Scans SourceFile with settings already read from the boxes: empties
    // the rows, opens the file, appends its rows and sets LastLine to the
    // last row's index. A failed open leaves the rows empty and LastLine as
    // it was; a failure later keeps the rows so far and counts them in
    // LastLine. SearchStart is left alone on purpose: the next search goes
    // on from where the last one stopped until "new search".
    // Blocking; may run on a worker thread while nothing else uses the core.
    ScanEnd scan(const ScanSettings& settings, const KeepScanning& keepScanning = {},
                 const ScanOptions& options = {});

    // One press of "search" for `text`, byte for byte and case-sensitive.
    // Throws Error("List index out of bounds (%d)") on reaching a row the
    // list no longer holds; SearchStart is unchanged then.
    SearchOutcome search(std::string_view text);

    // "new search": the next search starts at the first row.
    void newSearch() { searchStart_ = 0; }

    // "reset": empties the rows. LastLine and SearchStart keep their values
    // on purpose, so a later search or save reports the rows as missing.
    void reset() { rows_.clear(); }

    // "Go to offset...": the row holding the file offset typed as `text`
    // (decimal, or hex after "0x" or "$"): the last row that begins at or
    // before it, so an offset past the end gives the last row; -1 when the
    // list holds no row. A place inside a stream is typed as the stream's
    // offset + the offset in its output ("0x1DB+0x5F0", see place_text.h).
    // Throws Error("'%s' is not a valid integer value").
    std::int64_t rowAtOffset(std::string_view text) const;

    // "Save result" in two steps, so the window can show "busy" between
    // them: beginSave creates the file (throwing with nothing changed),
    // finishSave writes rows 0 to LastLine and puts the file in place.
    std::unique_ptr<ResultSave> beginSave(const std::filesystem::path& path) const;
    void finishSave(ResultSave& save) const;

private:
    void appendNotes(const std::vector<std::string>& notes)
    {
        scanNotes_.insert(scanNotes_.end(), notes.begin(), notes.end());
    }

    RowStore rows_;
    std::string sourceFile_;
    std::int64_t searchStart_ = 0;
    std::int64_t lastLine_ = 0;
    std::optional<ScanSettings> lastScan_;
    std::vector<std::string> scanNotes_;
    std::shared_ptr<const PlaceFinder> places_;
};

}  // namespace quarrow::core

#include "core/window_core.h"

#include "base/char_filter.h"
#include "base/integer_text.h"
#include "core/mapped_input.h"
#include "core/place_text.h"
#include "io/byte_source.h"
#include "results/result_save.h"
#include "session/scan_session.h"

namespace quarrow::core {
namespace {

// Feeds the core's store and passes the "keep going?" question on.
class CoreSink final : public RowStoreSink {
public:
    CoreSink(RowStore& store, const KeepScanning& keepScanning) : RowStoreSink(store), keepScanning_(keepScanning) {}

    bool keepGoing(const ScanProgress& progress) override { return !keepScanning_ || keepScanning_(progress); }

private:
    const KeepScanning& keepScanning_;
};

}  // namespace

ScanEnd WindowCore::scan(const ScanSettings& settings, const KeepScanning& keepScanning, const ScanOptions& options)
{
    rows_.clear();
    places_.reset();
    WindowInput input = openWindowInput(sourceFile_, settings.mapFiles, [&keepScanning] {
        return !keepScanning || keepScanning(ScanProgress{});
    });
    lastScan_ = settings;
    lastLine_ = -1;
    scanNotes_ = std::move(input.notes);
    if (input.cancelled)
        return ScanEnd::Cancelled;
    places_ = std::move(input.places);
    // Rows from decoded bytes sit at their stream's offset in the file, and
    // keep their offset in its output too, so "Copy offset" and "Go to
    // offset" speak of the file the user opened and still tell them apart.
    ScanSession session(*input.source, {settings.lookInside, options});
    CoreSink store(rows_, keepScanning);
    try {
        const ScanOutcome outcome = session.scanRows(settings.limits, CharFilter(settings.symbols), store);
        lastLine_ = outcome.rowsAppended - 1;
        appendNotes(session.notes());
        return outcome.end;
    } catch (...) {
        // The rows appended before the failure stay, and LastLine counts them.
        lastLine_ = rows_.rowCount() - 1;
        appendNotes(session.notes());
        throw;
    }
}

SearchOutcome WindowCore::search(std::string_view text)
{
    const SearchOutcome outcome = searchRows(rows_, lastLine_, searchStart_, text);
    if (outcome.result == SearchResult::Found)
        searchStart_ = outcome.row + 1;
    return outcome;
}

std::int64_t WindowCore::rowAtOffset(std::string_view text) const
{
    const FileSpot spot = readPlaceText(text);
    return spot.streamOffset ? rows_.rowForPlace(spot.offset, spot.streamOffset) : rows_.rowForOffset(spot.offset);
}

std::unique_ptr<ResultSave> WindowCore::beginSave(const std::filesystem::path& path) const
{
    return std::make_unique<ResultSave>(path);
}

void WindowCore::finishSave(ResultSave& save) const
{
    save.writeRows(rows_, lastLine_);
}

}  // namespace quarrow::core

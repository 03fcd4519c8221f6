#include "core/window_core.h"

#include "io/byte_source.h"
#include "base/char_filter.h"
#include "base/integer_text.h"
#include "session/origin_sinks.h"
#include "results/result_save.h"
#include "session/scan_input.h"

namespace quarrow::core {
namespace {

// Feeds the core's store and passes the "keep going?" question on.
class CoreSink final : public RowStoreSink {
public:
    CoreSink(RowStore& store, const KeepScanning& keepScanning, const InflatingSource* inflating)
        : RowStoreSink(store), keepScanning_(keepScanning), inflating_(inflating)
    {
    }

    bool keepGoing(const ScanProgress& progress) override
    {
        if (!keepScanning_)
            return true;
        if (!inflating_)
            return keepScanning_(progress);
        // Progress through the file, not through the inflated bytes.
        ScanProgress raw = progress;
        raw.bytesRead = inflating_->rawBytesConsumed();
        return keepScanning_(raw);
    }

private:
    const KeepScanning& keepScanning_;
    const InflatingSource* inflating_;
};

}  // namespace

ScanEnd WindowCore::scan(const ScanSettings& settings, const KeepScanning& keepScanning, const ScanOptions& options)
{
    rows_.clear();
    const auto source = FileSource::open(sourceFile_);
    lastScan_ = settings;
    lastLine_ = -1;
    scanNotes_.clear();
    // Rows from inflated bytes sit at their stream's offset in the file, so
    // "Copy offset" and "Go to offset" speak of the file the user opened.
    ScanInput input(*source, settings.inflate);
    CoreSink store(rows_, keepScanning, input.inflating());
    OriginRowSink placed(store, input.origins());
    RowSink& sink = input.inflating() ? static_cast<RowSink&>(placed) : store;
    try {
        const ScanOutcome outcome =
            scanSource(input.bytes(), settings.limits, CharFilter(settings.symbols), sink, options);
        lastLine_ = outcome.rowsAppended - 1;
        scanNotes_ = input.notes();
        return outcome.end;
    } catch (...) {
        // The rows appended before the failure stay, and LastLine counts them.
        lastLine_ = rows_.rowCount() - 1;
        scanNotes_ = input.notes();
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
    const std::uint64_t offset = readOffsetText(text);
    return rows_.rowForOffset(offset);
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

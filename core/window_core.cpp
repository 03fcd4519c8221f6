#include "window_core.h"

#include "byte_source.h"
#include "char_filter.h"
#include "integer_text.h"
#include "result_save.h"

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
    const auto source = FileSource::open(sourceFile_);
    lastScan_ = settings;
    lastLine_ = -1;
    CoreSink sink(rows_, keepScanning);
    try {
        const ScanOutcome outcome = scanSource(*source, settings.limits, CharFilter(settings.symbols), sink, options);
        lastLine_ = outcome.rowsAppended - 1;
        return outcome.end;
    } catch (...) {
        // The rows appended before the failure stay, and LastLine counts them.
        lastLine_ = rows_.rowCount() - 1;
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
    return rows_.lastRowAtOrBefore(offset);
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

#include "scan_worker.h"

#include "byte_source.h"
#include "char_filter.h"
#include "row_store.h"

#include <utility>

namespace quarrow::ui {
namespace {

// Feeds the store and publishes progress; answers the cancel flag.
class ProgressSink final : public RowStoreSink {
public:
    ProgressSink(RowStore& store, const std::atomic<bool>& cancelled, std::atomic<std::uint64_t>& bytesRead,
                 std::atomic<std::int64_t>& rowsAppended, std::atomic<std::int64_t>& totalBytes)
        : RowStoreSink(store), cancelled_(cancelled), bytesRead_(bytesRead), rowsAppended_(rowsAppended),
          totalBytes_(totalBytes)
    {
    }

    bool keepGoing(const ScanProgress& progress) override
    {
        bytesRead_.store(progress.bytesRead, std::memory_order_relaxed);
        rowsAppended_.store(progress.rowsAppended, std::memory_order_relaxed);
        if (progress.totalBytes)
            totalBytes_.store(static_cast<std::int64_t>(*progress.totalBytes), std::memory_order_relaxed);
        return !cancelled_.load(std::memory_order_relaxed);
    }

private:
    const std::atomic<bool>& cancelled_;
    std::atomic<std::uint64_t>& bytesRead_;
    std::atomic<std::int64_t>& rowsAppended_;
    std::atomic<std::int64_t>& totalBytes_;
};

}  // namespace

ScanWorker::ScanWorker(std::string path, std::string maxLinesText, std::string lineWidthText, SymbolSet symbols,
                       RowStore& store, std::int64_t lastLine)
    : path_(std::move(path)), maxLinesText_(std::move(maxLinesText)), lineWidthText_(std::move(lineWidthText)),
      symbols_(symbols), store_(store), lastLine_(lastLine)
{
}

ScanWorker::~ScanWorker()
{
    cancel();
    join();
}

void ScanWorker::start(std::function<void()> finished)
{
    onFinished_ = std::move(finished);
    thread_ = std::thread([this] { run(); });
}

void ScanWorker::run()
{
    try {
        const ScanLimits limits = readScanLimits(maxLinesText_, lineWidthText_);
        store_.clear();
        // Opened here, so a failed open leaves LastLine as it was.
        const auto source = FileSource::open(path_);
        ProgressSink sink(store_, cancelled_, bytesRead_, rowsAppended_, totalBytes_);
        try {
            const ScanOutcome outcome = scanSource(*source, limits, CharFilter(symbols_), sink);
            end_ = outcome.end;
            lastLine_ = outcome.rowsAppended - 1;
        } catch (...) {
            // The rows appended before the failure stay, and LastLine counts them.
            lastLine_ = store_.rowCount() - 1;
            throw;
        }
    } catch (...) {
        failure_ = std::current_exception();
    }
    finished_.store(true, std::memory_order_release);
    if (onFinished_)
        onFinished_();
}

ScanWorker::Snapshot ScanWorker::progress() const
{
    return {bytesRead_.load(std::memory_order_relaxed), rowsAppended_.load(std::memory_order_relaxed),
            totalBytes_.load(std::memory_order_relaxed)};
}

void ScanWorker::join()
{
    if (thread_.joinable())
        thread_.join();
}

void ScanWorker::rethrowFailure() const
{
    if (failure_)
        std::rethrow_exception(failure_);
}

}  // namespace quarrow::ui

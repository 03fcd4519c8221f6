#include "ui/strings_worker.h"

#include "io/byte_source.h"
#include "base/messages.h"
#include "session/origin_sinks.h"
#include "session/scan_input.h"

#include <utility>

namespace quarrow::ui {

class StringsWorker::Sink final : public StringSink {
public:
    Sink(StringsWorker& worker, const InflatingSource* inflating) : worker_(worker), inflating_(inflating) {}

    void found(const FoundString& string) override
    {
        // A piece that continues the last string adds no row.
        if (!continuing_ && worker_.store_.count() >= kStringLimit)
            throw Error(std::string(messages::kUnableToInsertLine));
        worker_.store_.append(string);
        continuing_ = string.continues;
    }

    bool keepGoing(const ScanProgress& progress) override
    {
        // Progress through the file, not through the inflated bytes.
        const std::uint64_t bytesRead = inflating_ ? inflating_->rawBytesConsumed() : progress.bytesRead;
        worker_.bytesRead_.store(bytesRead, std::memory_order_relaxed);
        worker_.stringsFound_.store(progress.rowsAppended, std::memory_order_relaxed);
        if (progress.totalBytes)
            worker_.totalBytes_.store(static_cast<std::int64_t>(*progress.totalBytes), std::memory_order_relaxed);
        return !worker_.cancelled_.load(std::memory_order_relaxed);
    }

private:
    StringsWorker& worker_;
    const InflatingSource* inflating_;
    bool continuing_ = false;
};

StringsWorker::StringsWorker(std::string path, StringsOptions options, StringStore& store,
                             std::optional<InflateSettings> inflate)
    : path_(std::move(path)), options_(options), store_(store), inflate_(inflate)
{
}

StringsWorker::~StringsWorker()
{
    cancel();
    join();
}

void StringsWorker::start(std::function<void()> finished)
{
    onFinished_ = std::move(finished);
    thread_ = std::thread([this] { run(); });
}

void StringsWorker::run()
{
    try {
        store_.clear();
        const auto file = FileSource::open(path_);
        ScanInput input(*file, inflate_);
        Sink sink(*this, input.inflating());
        OriginStringSink placed(sink, input.origins());
        StringSink& target = input.inflating() ? static_cast<StringSink&>(placed) : sink;
        try {
            end_ = scanStrings(input.bytes(), options_, target);
        } catch (...) {
            notes_ = input.notes();
            throw;
        }
        notes_ = input.notes();
    } catch (...) {
        failure_ = std::current_exception();
    }
    finished_.store(true, std::memory_order_release);
    if (onFinished_)
        onFinished_();
}

StringsWorker::Snapshot StringsWorker::progress() const
{
    return {bytesRead_.load(std::memory_order_relaxed), stringsFound_.load(std::memory_order_relaxed),
            totalBytes_.load(std::memory_order_relaxed)};
}

void StringsWorker::join()
{
    if (thread_.joinable())
        thread_.join();
}

void StringsWorker::rethrowFailure() const
{
    if (failure_)
        std::rethrow_exception(failure_);
}

}  // namespace quarrow::ui

/*
 * Runs one strings scan on its own thread. start() keeps the finish callback and launches run(),
 * which empties the store, opens the file and scans it through a ScanSession. A Sink appends each
 * string to the store and copies the scan's progress into atomics, which progress() reads from any
 * thread. end_, notes_ and failure_ are written before the release store of finished_, so once an
 * acquire read of isFinished() sees true, or after join(), they can be read. The destructor
 * cancels before it joins, so it does not wait out a whole scan.
 */
#include "ui/strings_worker.h"

#include "base/messages.h"
#include "io/byte_source.h"
#include "session/scan_session.h"

#include <utility>

namespace quarrow::ui {

class StringsWorker::Sink final : public StringSink {
public:
    explicit Sink(StringsWorker& worker) : worker_(worker) {}

    // continuing_ is the previous string's continues flag. A piece that joins it is appended even
    // at kStringLimit. The thrown Error leaves scanStrings and ends up in failure_.
    void found(const FoundString& string) override
    {
        // A piece that continues the last string adds no row.
        if (!continuing_ && worker_.store_.count() >= kStringLimit)
            throw Error(std::string(messages::kUnableToInsertLine));
        worker_.store_.append(string);
        continuing_ = string.continues;
    }

    // Each counter is read on its own for display, so relaxed order is enough. Returning false
    // stops the scan, and the strings already stored stay.
    bool keepGoing(const ScanProgress& progress) override
    {
        worker_.bytesRead_.store(progress.bytesRead, std::memory_order_relaxed);
        worker_.stringsFound_.store(progress.itemsFound, std::memory_order_relaxed);
        // Without a total, totalBytes_ stays -1.
        if (progress.totalBytes)
            worker_.totalBytes_.store(static_cast<std::int64_t>(*progress.totalBytes), std::memory_order_relaxed);
        return !worker_.cancelled_.load(std::memory_order_relaxed);
    }

private:
    StringsWorker& worker_;
    bool continuing_ = false;
};

StringsWorker::StringsWorker(std::string path, StringsOptions options, StringStore& store,
                             std::optional<DecodeSettings> lookInside)
    : path_(std::move(path)), options_(options), store_(store), lookInside_(lookInside)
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
    // start() is meant to be called once per worker: assigning to a thread that is still joinable
    // ends the program.
    thread_ = std::thread([this] { run(); });
}

void StringsWorker::run()
{
    try {
        store_.clear();
        const auto file = FileSource::open(path_);
        ScanSession session(*file, {lookInside_});
        Sink sink(*this);
        try {
            end_ = session.scanStrings(options_, sink);
        } catch (...) {
            notes_ = session.notes();
            throw;
        }
        notes_ = session.notes();
    } catch (...) {
        // Any failure, including the limit Error, is kept here for rethrowFailure() after join().
        failure_ = std::current_exception();
    }
    finished_.store(true, std::memory_order_release);
    // The callback runs on the worker thread, after finished_ is set. It must not call join(),
    // because a thread that joins itself throws.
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

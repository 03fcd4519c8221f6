#pragma once
// Runs one strings-mode scan of a file into a StringStore on its own thread,
// so the strings window can show progress and take a cancel. Meanwhile the
// window reads nothing of the store but the counters here; it reads the
// strings after join(). A cancel keeps the strings found so far.

#include "decode/decoding_source.h"
#include "stores/string_store.h"
#include "strings/strings_scan.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quarrow::ui {

class StringsWorker {
public:
    struct Snapshot {
        std::uint64_t bytesRead = 0;
        std::int64_t stringsFound = 0;
        std::int64_t totalBytes = -1;  // -1 when the size is not known
    };

    // The store is emptied when the scan starts. With `lookInside`, compressed
    // streams are looked inside, and each string found in one carries the
    // file offset of its stream.
    StringsWorker(std::string path, StringsOptions options, StringStore& store,
                  std::optional<DecodeSettings> lookInside = std::nullopt);
    ~StringsWorker();  // cancels and joins
    StringsWorker(const StringsWorker&) = delete;
    StringsWorker& operator=(const StringsWorker&) = delete;

    // Starts the thread; `finished` is called on that thread as its last act.
    void start(std::function<void()> finished);

    // Asks the scan to stop at its next check; safe from any thread.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }

    bool isFinished() const { return finished_.load(std::memory_order_acquire); }
    Snapshot progress() const;

    // Waits for the thread. Afterwards the results below may be read.
    void join();

    StringsEnd end() const { return end_; }
    // Rethrows the scan's failure, if any.
    void rethrowFailure() const;
    // Notes from looking inside compressed data, such as a stream cut off.
    const std::vector<std::string>& notes() const { return notes_; }

    // A table indexes its rows with int, so the store never holds more.
    static constexpr std::size_t kStringLimit = INT32_MAX;

private:
    class Sink;
    void run();

    std::string path_;
    StringsOptions options_;
    StringStore& store_;
    std::optional<DecodeSettings> lookInside_;
    std::vector<std::string> notes_;
    StringsEnd end_ = StringsEnd::EndOfInput;
    std::exception_ptr failure_;
    std::function<void()> onFinished_;

    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::uint64_t> bytesRead_{0};
    std::atomic<std::int64_t> stringsFound_{0};
    std::atomic<std::int64_t> totalBytes_{-1};
    std::thread thread_;
};

}  // namespace quarrow::ui

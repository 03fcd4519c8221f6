#pragma once
// --map-files without making the scan wait: the file-system walk runs on a
// thread of its own while the scan starts, and the strings found before its
// map is ready are held (up to a budget, then the scan waits) and placed in
// their order once it is. The output is what it would be had the map come
// first.

#include "cli/held_strings.h"
#include "cli/strings_printer.h"
#include "fsmap/map_image.h"
#include "places/placing_string_sink.h"
#include "strings/found_string.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quarrow::cli {

class BackgroundMap {
public:
    BackgroundMap(ImageSpec spec, MapSettings settings);
    ~BackgroundMap();
    BackgroundMap(const BackgroundMap&) = delete;
    BackgroundMap& operator=(const BackgroundMap&) = delete;

    bool ready() const { return ready_.load(std::memory_order_acquire); }
    // Waits for the walk; rethrows what mapping threw (an image that cannot
    // be opened). Any thread may wait, as the jobs of a scan in pages do.
    ImageMap& wait();

private:
    std::atomic<bool> ready_{false};
    ImageMap map_;
    std::exception_ptr failure_;
    std::thread thread_;
    std::mutex joining_;
    bool joined_ = false;
};

class HoldingStringSink final : public StringSink {
public:
    // A few hundred thousand strings: the start of the scan. Holding more
    // would hide more of the walk's time, but each page held is a page fault,
    // and the time saved is only the walk's share of a second core.
    static constexpr std::size_t kDefaultBudget = std::size_t{8} << 20;

    // onMapped runs once, when the map is there, before any string goes on
    // (the notes); it may throw to stop the scan.
    HoldingStringSink(BackgroundMap& map, StringSink& inner, int minLength,
                      std::function<void(const ImageMap&)> onMapped, std::size_t byteBudget = kDefaultBudget);
    // The same into a printer that places the strings itself once the map is
    // there: no copy of each string and no call through a sink between. The
    // scan may then hand its strings to the printer itself, which passes
    // them here while they are held.
    HoldingStringSink(BackgroundMap& map, StringsPrinter& printer, int minLength,
                      std::function<void(const ImageMap&)> onMapped, std::size_t byteBudget = kDefaultBudget);
    ~HoldingStringSink() override;
    HoldingStringSink(const HoldingStringSink&) = delete;
    HoldingStringSink& operator=(const HoldingStringSink&) = delete;

    void found(const FoundString& string) override;
    bool keepGoing(const ScanProgress& progress) override { return inner_.keepGoing(progress); }
    // After the scan: waits for the map if need be and places what is held.
    void finish();

private:
    void release();

    BackgroundMap& map_;
    StringSink& inner_;
    int minLength_;
    std::function<void(const ImageMap&)> onMapped_;
    StringsPrinter* printer_ = nullptr;
    bool released_ = false;
    std::optional<PlacingStringSink> placing_;
    // Strings from inflated bytes (with an origin) are not held: the scan
    // waits for the map.
    HeldStrings held_;
};

}  // namespace quarrow::cli

/*
 * Runs the image walk on a thread started at construction and lets a sink hold the scan's strings
 * until its map exists. The thread stores the map or the thrown exception, then sets ready_.
 * HoldingStringSink releases once, when a string cannot be held or at finish(), then writes the
 * held strings ahead of later ones, keeping scan order.
 */
#include "cli/background_map.h"

namespace quarrow::cli {

BackgroundMap::BackgroundMap(ImageSpec spec, MapSettings settings)
{
    thread_ = std::thread([this, spec = std::move(spec), settings = std::move(settings)] {
        try {
            map_ = mapImage(spec, settings);
        } catch (...) {
            failure_ = std::current_exception();
        }
        // Release order pairs with the acquire in ready(), so whoever sees true also sees map_ or
        // failure_.
        ready_.store(true, std::memory_order_release);
    });
}

BackgroundMap::~BackgroundMap()
{
    if (!joined_)
        thread_.join();
}

ImageMap& BackgroundMap::wait()
{
    // Only the first caller joins; joined_ stops later callers from joining again, which
    // std::thread forbids.
    const std::lock_guard<std::mutex> lock(joining_);
    if (!joined_) {
        thread_.join();
        joined_ = true;
    }
    if (failure_)
        std::rethrow_exception(failure_);
    return map_;
}

HoldingStringSink::HoldingStringSink(BackgroundMap& map, StringSink& inner, int minLength,
                                     std::function<void(const ImageMap&)> onMapped, std::size_t byteBudget)
    : map_(map), inner_(inner), minLength_(minLength), onMapped_(std::move(onMapped)), held_(byteBudget)
{
}

HoldingStringSink::HoldingStringSink(BackgroundMap& map, StringsPrinter& printer, int minLength,
                                     std::function<void(const ImageMap&)> onMapped, std::size_t byteBudget)
    : HoldingStringSink(map, static_cast<StringSink&>(printer), minLength, std::move(onMapped), byteBudget)
{
    printer_ = &printer;
    printer.holdIn(this);
}

HoldingStringSink::~HoldingStringSink()
{
    if (printer_)
        printer_->holdIn(nullptr);
}

void HoldingStringSink::found(const FoundString& string)
{
    if (!released_) {
        // A string with an origin, any string once the map is ready, or one the budget cannot take
        // triggers the release.
        if (!string.origin && !map_.ready() && held_.hold(string))
            return;
        release();
    }
    if (printer_)
        printer_->found(string);
    else
        placing_->found(string);
}

void HoldingStringSink::finish()
{
    if (!released_)
        release();
}

void HoldingStringSink::release()
{
    const ImageMap& map = map_.wait();
    onMapped_(map);
    if (printer_)
        printer_->placeIn(map.places, minLength_);
    else
        placing_.emplace(inner_, map.places, minLength_);
    released_ = true;
    held_.forEach([this](const FoundString& string) {
        if (printer_)
            printer_->found(string);
        else
            placing_->found(string);
    });
    held_.clear();
}

}  // namespace quarrow::cli

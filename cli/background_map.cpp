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
    : map_(map), inner_(inner), minLength_(minLength), onMapped_(std::move(onMapped)), budget_(byteBudget)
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
        const std::size_t heldBytes = held_.size() * sizeof(Held) + texts_.size();
        if (!string.origin && !map_.ready() && heldBytes + sizeof(Held) + string.text.size() <= budget_) {
            held_.push_back({string.offset, static_cast<std::uint32_t>(texts_.size()),
                             static_cast<std::uint32_t>(string.text.size()), string.script, string.encoding,
                             string.charset, string.continues, string.afterCutSequence});
            texts_.append(string.text);
            return;
        }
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
    for (const Held& held : held_) {
        FoundString string{held.offset, held.encoding, std::string_view(texts_).substr(held.textAt, held.length),
                           held.continues};
        string.afterCutSequence = held.afterCutSequence;
        string.charset = held.charset;
        string.script = held.script;
        if (printer_)
            printer_->found(string);
        else
            placing_->found(string);
    }
    held_.clear();
    held_.shrink_to_fit();
    texts_.clear();
    texts_.shrink_to_fit();
}

}  // namespace quarrow::cli

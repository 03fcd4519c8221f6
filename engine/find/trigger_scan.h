#pragma once
// The fast path's first step: Vectorscan runs every chosen kind's triggers
// over many strings in one pass and tells, for each string, which kinds
// matched a trigger somewhere in it. Only those kinds look at the string.

#include "find/find_kind.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class TriggerScan {
public:
    // Compiles the triggers of `kinds`; throws std::runtime_error when
    // Vectorscan refuses them or cannot run on this CPU.
    explicit TriggerScan(KindSet kinds);
    ~TriggerScan();
    TriggerScan(const TriggerScan&) = delete;
    TriggerScan& operator=(const TriggerScan&) = delete;

    // Whether Vectorscan runs on this CPU.
    static bool supported();

    // flags[i]: the kinds whose triggers match somewhere in texts[i].
    void flag(std::span<const std::string_view> texts, std::vector<KindSet>& flags);

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
    std::string joined_;  // the texts with a NUL between each two
    std::vector<std::size_t> starts_;
};

}  // namespace quarrow

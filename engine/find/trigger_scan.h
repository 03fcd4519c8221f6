#pragma once
// The fast path's first step: Hyperscan runs every chosen kind's triggers
// over many strings in one pass and tells, for each string, which kinds
// matched a trigger somewhere in it. Only those kinds look at the string.

#include "find/find_kind.h"
#include "find/find_kinds.h"
#include "find/run_scan.h"
#include "find/text_batch.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quarrow {

class TriggerScan {
public:
    // Compiles the triggers of `kinds`; throws std::runtime_error when
    // Hyperscan refuses them or cannot run on this CPU, std::bad_alloc when
    // it finds no memory.
    explicit TriggerScan(KindSet kinds);
    ~TriggerScan();
    TriggerScan(const TriggerScan&) = delete;
    TriggerScan& operator=(const TriggerScan&) = delete;

    // Whether Hyperscan runs on this CPU.
    static bool supported();

    // flags[i]: the kinds whose triggers match somewhere in text i, for the
    // first `count` texts.
    void flag(const TextBatch& texts, std::size_t count, std::vector<KindSet>& flags);

    struct Compiled;

private:
    std::unique_ptr<Compiled> compiled_;
    // The triggers that are runs of one class, and the kind of each.
    std::unique_ptr<RunScan> runs_;
    std::vector<FindKind> runKinds_;
    std::vector<std::uint16_t> runFound_;
};

}  // namespace quarrow

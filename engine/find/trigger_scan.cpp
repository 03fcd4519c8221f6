#include "find/trigger_scan.h"

#include "find/find_kinds.h"

#include <hs/hs.h>

#include <algorithm>
#include <stdexcept>

namespace quarrow {

namespace {

// What the match handler needs for one scan.
struct Pass {
    const std::vector<std::size_t>* starts;
    std::vector<KindSet>* flags;
    const std::vector<FindKind>* kindOfId;
    std::size_t run;  // the string of the last match, a hint for the next
};

}  // namespace

struct TriggerScan::Compiled {
    hs_database_t* database = nullptr;
    hs_scratch_t* scratch = nullptr;
    std::vector<FindKind> kindOfId;

    ~Compiled()
    {
        hs_free_scratch(scratch);
        hs_free_database(database);
    }
};

namespace {

// Matches come roughly in order of their end, so the string of the last one
// is the first guess for the next.
int onMatch(unsigned int id, unsigned long long, unsigned long long to, unsigned int, void* context)
{
    auto& pass = *static_cast<Pass*>(context);
    const std::vector<std::size_t>& starts = *pass.starts;
    const std::size_t end = static_cast<std::size_t>(to) - 1;  // the match's last byte
    std::size_t run = pass.run;
    if (!(starts[run] <= end && end < starts[run + 1]))
        run = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), end) - starts.begin()) - 1;
    pass.run = run;
    (*pass.flags)[run].add((*pass.kindOfId)[id]);
    return 0;
}

}  // namespace

bool TriggerScan::supported()
{
    return hs_valid_platform() == HS_SUCCESS;
}

TriggerScan::TriggerScan(KindSet kinds) : compiled_(std::make_unique<Compiled>())
{
    if (!supported())
        throw std::runtime_error("Vectorscan does not run on this CPU");
    std::vector<std::string> patterns;
    std::vector<unsigned> flags, ids;
    for (const KindDefinition* definition : kindDefinitions()) {
        if (!kinds.has(definition->kind))
            continue;
        for (const Trigger& trigger : definition->triggers) {
            ids.push_back(static_cast<unsigned>(compiled_->kindOfId.size()));
            compiled_->kindOfId.push_back(definition->kind);
            patterns.emplace_back(trigger.pattern);
            flags.push_back(trigger.caseless ? HS_FLAG_CASELESS : 0);
        }
    }
    if (patterns.empty())
        return;
    std::vector<const char*> expressions;
    for (const std::string& p : patterns)
        expressions.push_back(p.c_str());
    hs_compile_error_t* error = nullptr;
    if (hs_compile_multi(expressions.data(), flags.data(), ids.data(), static_cast<unsigned>(expressions.size()),
                         HS_MODE_BLOCK, nullptr, &compiled_->database, &error) != HS_SUCCESS) {
        const std::string message = error && error->message ? error->message : "unknown error";
        const int which = error ? error->expression : -1;
        hs_free_compile_error(error);
        throw std::runtime_error("Vectorscan refused trigger " + std::to_string(which) + ": " + message);
    }
    if (hs_alloc_scratch(compiled_->database, &compiled_->scratch) != HS_SUCCESS)
        throw std::runtime_error("Vectorscan found no memory for its scratch space");
}

TriggerScan::~TriggerScan() = default;

void TriggerScan::flag(std::span<const std::string_view> texts, std::vector<KindSet>& flags)
{
    flags.assign(texts.size(), KindSet());
    if (!compiled_->database || texts.empty())
        return;
    // One scan over all texts: a NUL between them, which no trigger matches,
    // keeps matches within one text.
    joined_.clear();
    starts_.clear();
    for (std::string_view text : texts) {
        starts_.push_back(joined_.size());
        joined_.append(text);
        joined_ += '\0';
    }
    starts_.push_back(joined_.size());
    Pass pass{&starts_, &flags, &compiled_->kindOfId, 0};
    const hs_error_t status = hs_scan(compiled_->database, joined_.data(), static_cast<unsigned>(joined_.size()), 0,
                                      compiled_->scratch, onMatch, &pass);
    if (status != HS_SUCCESS)
        throw std::runtime_error("Vectorscan failed to scan (" + std::to_string(status) + ")");
}

}  // namespace quarrow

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
            if (trigger.run.member) {
                if (runs_.size() == 8)
                    throw std::logic_error("more than eight run triggers");
                for (int b = 0; b < 256; ++b) {
                    if (trigger.run.member(static_cast<char>(b)))
                        classes_[static_cast<std::size_t>(b)] |= static_cast<std::uint8_t>(1u << runs_.size());
                }
                runs_.push_back({definition->kind, trigger.run.length});
                shortestRun_ = std::min<std::size_t>(shortestRun_, trigger.run.length);
                continue;
            }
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

void TriggerScan::flag(const TextBatch& texts, std::size_t count, std::vector<KindSet>& flags)
{
    flags.assign(count, KindSet());
    if (count == 0)
        return;
    if (!runs_.empty()) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view text = texts.text(i);
            if (text.size() < shortestRun_)
                continue;
            std::array<std::size_t, 8> run{};
            unsigned found = 0;
            const unsigned all = (1u << runs_.size()) - 1;
            for (char c : text) {
                const unsigned in = classes_[static_cast<unsigned char>(c)];
                for (std::size_t k = 0; k < runs_.size(); ++k) {
                    run[k] = (in >> k) & 1u ? run[k] + 1 : 0;
                    if (run[k] >= runs_[k].length)
                        found |= 1u << k;
                }
                if (found == all)
                    break;
            }
            for (std::size_t k = 0; k < runs_.size(); ++k) {
                if ((found >> k) & 1u)
                    flags[i].add(runs_[k].kind);
            }
        }
    }
    if (!compiled_->database)
        return;
    Pass pass{&texts.starts(), &flags, &compiled_->kindOfId, 0};
    const std::string_view joined = texts.joined().substr(0, texts.starts()[count]);
    const hs_error_t status = hs_scan(compiled_->database, joined.data(), static_cast<unsigned>(joined.size()), 0,
                                      compiled_->scratch, onMatch, &pass);
    if (status != HS_SUCCESS)
        throw std::runtime_error("Vectorscan failed to scan (" + std::to_string(status) + ")");
}

}  // namespace quarrow

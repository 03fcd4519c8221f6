#include "find/trigger_scan.h"

#include "find/find_kinds.h"

#include <hs/hs.h>

#include <algorithm>
#include <bit>
#include <new>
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

// One Hyperscan database and its scratch space.
class Database {
public:
    void add(const Trigger& trigger, FindKind kind)
    {
        patterns_.emplace_back(trigger.pattern);
        flags_.push_back(trigger.caseless ? HS_FLAG_CASELESS : 0);
        kindOfId_.push_back(kind);
    }

    void compile()
    {
        if (patterns_.empty())
            return;
        std::vector<const char*> expressions;
        std::vector<unsigned> ids;
        for (const std::string& p : patterns_) {
            ids.push_back(static_cast<unsigned>(expressions.size()));
            expressions.push_back(p.c_str());
        }
        hs_compile_error_t* error = nullptr;
        if (hs_compile_multi(expressions.data(), flags_.data(), ids.data(), static_cast<unsigned>(expressions.size()),
                             HS_MODE_BLOCK, nullptr, &database_, &error) != HS_SUCCESS) {
            const std::string message = error && error->message ? error->message : "unknown error";
            const int which = error ? error->expression : -1;
            hs_free_compile_error(error);
            // Our own triggers are known to compile: where one is refused
            // for want of memory, memory ran out.
            if (message.find("allocate memory") != std::string::npos)
                throw std::bad_alloc();
            throw std::runtime_error("Hyperscan refused the trigger " +
                                     (which >= 0 ? patterns_[static_cast<std::size_t>(which)] : std::string()) + ": " +
                                     message);
        }
        if (hs_alloc_scratch(database_, &scratch_) != HS_SUCCESS)
            throw std::bad_alloc();
    }

    void scan(std::string_view bytes, const std::vector<std::size_t>& starts, std::vector<KindSet>& flags)
    {
        if (!database_)
            return;
        Pass pass{&starts, &flags, &kindOfId_, 0};
        const hs_error_t status =
            hs_scan(database_, bytes.data(), static_cast<unsigned>(bytes.size()), 0, scratch_, onMatch, &pass);
        if (status != HS_SUCCESS)
            throw std::runtime_error("Hyperscan failed to scan (" + std::to_string(status) + ")");
    }

    ~Database()
    {
        hs_free_scratch(scratch_);
        hs_free_database(database_);
    }

private:
    std::vector<std::string> patterns_;
    std::vector<unsigned> flags_;
    std::vector<FindKind> kindOfId_;
    hs_database_t* database_ = nullptr;
    hs_scratch_t* scratch_ = nullptr;
};

}  // namespace

// The patterns are a database per pass (see TriggerPass), and one for each
// that asks for a pass of its own (a long list of top-level domains after a
// dot makes a shared pass three times slower on prose). The triggers that
// are runs of one class are not among them: on text full of letters and
// digits such classes keep Hyperscan's automata busy at every byte, and
// RunScan finds them several times faster (measured with
// quarrow-find-engines-bench).
struct TriggerScan::Compiled {
    Database marks;
    Database names;
    std::vector<std::unique_ptr<Database>> alone;
};

bool TriggerScan::supported()
{
    return hs_valid_platform() == HS_SUCCESS;
}

TriggerScan::TriggerScan(KindSet kinds) : compiled_(std::make_unique<Compiled>())
{
    if (!supported())
        throw std::runtime_error("Hyperscan does not run on this CPU");
    std::vector<RunClass> runClasses;
    for (const KindDefinition* definition : kindDefinitions()) {
        if (!kinds.has(definition->kind))
            continue;
        for (const Trigger& trigger : definition->triggers) {
            if (trigger.run.member) {
                RunClass run;
                for (int b = 0; b < 256; ++b)
                    run.member[static_cast<std::size_t>(b)] = trigger.run.member(static_cast<char>(b));
                run.length = trigger.run.length;
                runClasses.push_back(run);
                runKinds_.push_back(definition->kind);
                continue;
            }
            switch (trigger.pass) {
            case TriggerPass::Marks:
                compiled_->marks.add(trigger, definition->kind);
                break;
            case TriggerPass::Names:
                compiled_->names.add(trigger, definition->kind);
                break;
            case TriggerPass::Alone:
                compiled_->alone.push_back(std::make_unique<Database>());
                compiled_->alone.back()->add(trigger, definition->kind);
                break;
            }
        }
    }
    compiled_->marks.compile();
    compiled_->names.compile();
    for (const auto& database : compiled_->alone)
        database->compile();
    if (!runClasses.empty())
        runs_ = std::make_unique<RunScan>(std::move(runClasses));
}

TriggerScan::~TriggerScan() = default;

void TriggerScan::flag(const TextBatch& texts, std::size_t count, std::vector<KindSet>& flags)
{
    flags.assign(count, KindSet());
    if (count == 0)
        return;
    if (runs_) {
        runs_->scan(texts, count, runFound_);
        for (std::size_t i = 0; i < count; ++i) {
            for (std::uint16_t found = runFound_[i]; found != 0; found &= static_cast<std::uint16_t>(found - 1))
                flags[i].add(runKinds_[static_cast<std::size_t>(std::countr_zero(found))]);
        }
    }
    const std::string_view joined = texts.joined().substr(0, texts.starts()[count]);
    compiled_->marks.scan(joined, texts.starts(), flags);
    compiled_->names.scan(joined, texts.starts(), flags);
    for (const auto& database : compiled_->alone)
        database->scan(joined, texts.starts(), flags);
}

}  // namespace quarrow

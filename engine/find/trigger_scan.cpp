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

// Whether `text` holds `length` characters of class bit `bit` in a row. The
// last character of each window is looked at first: one outside the class
// lets the window jump past it, so a rare class costs a look every `length`
// characters, and no character is looked at more than twice.
bool holdsRun(std::string_view text, const std::array<std::uint8_t, 256>& classes, unsigned bit,
              std::size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t start = 0;
    std::size_t checked = 0;  // members known from start on
    while (start + length <= size) {
        std::size_t end = start + length;
        while (end > start + checked && (classes[bytes[end - 1]] >> bit) & 1u)
            --end;
        if (end == start + checked)
            return true;
        // bytes[end - 1] is outside the class; what follows it up to the
        // window's end is in it.
        checked = start + length - end;
        start = end;
    }
    return false;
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
            throw std::runtime_error("Hyperscan refused the trigger " +
                                     (which >= 0 ? patterns_[static_cast<std::size_t>(which)] : std::string()) + ": " +
                                     message);
        }
        if (hs_alloc_scratch(database_, &scratch_) != HS_SUCCESS)
            throw std::runtime_error("Hyperscan found no memory for its scratch space");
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

// Each kind's triggers are a database of their own, scanned one after the
// other: on programs' strings that is faster, to compile and to scan, than
// all of them in one database, where the mix of many literals and classes
// leads Hyperscan to slower matchers (measured with
// quarrow-find-engines-bench; see the report in bench/find_compare.sh).
struct TriggerScan::Compiled {
    std::vector<std::unique_ptr<Database>> databases;
};

bool TriggerScan::supported()
{
    return hs_valid_platform() == HS_SUCCESS;
}

TriggerScan::TriggerScan(KindSet kinds) : compiled_(std::make_unique<Compiled>())
{
    if (!supported())
        throw std::runtime_error("Hyperscan does not run on this CPU");
    for (const KindDefinition* definition : kindDefinitions()) {
        if (!kinds.has(definition->kind))
            continue;
        Database* database = nullptr;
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
            if (!database) {
                compiled_->databases.push_back(std::make_unique<Database>());
                database = compiled_->databases.back().get();
            }
            database->add(trigger, definition->kind);
        }
    }
    for (const auto& database : compiled_->databases)
        database->compile();
}

TriggerScan::~TriggerScan() = default;

void TriggerScan::flag(const TextBatch& texts, std::size_t count, std::vector<KindSet>& flags)
{
    flags.assign(count, KindSet());
    if (count == 0)
        return;
    if (!runs_.empty())
        flagRuns(texts, count, flags);
    const std::string_view joined = texts.joined().substr(0, texts.starts()[count]);
    for (const auto& database : compiled_->databases)
        database->scan(joined, texts.starts(), flags);
}

void TriggerScan::flagRuns(const TextBatch& texts, std::size_t count, std::vector<KindSet>& flags) const
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view text = texts.text(i);
        if (text.size() < shortestRun_)
            continue;
        for (std::size_t k = 0; k < runs_.size(); ++k) {
            if (!flags[i].has(runs_[k].kind) &&
                holdsRun(text, classes_, static_cast<unsigned>(k), runs_[k].length))
                flags[i].add(runs_[k].kind);
        }
    }
}

}  // namespace quarrow

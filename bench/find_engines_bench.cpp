// The finders' engine measured: the strings of a file (tab and bytes 32 to
// 126, every encoding, as --find reads them) are gathered once, then each
// way of picking the strings a kind looks at is timed on them: as --find
// does (Hyperscan for the patterns, RunScan for the runs of one class),
// Hyperscan with every trigger a pattern in one database, and RE2::Set
// matching every trigger string by string; then the whole finders with each,
// and with no picking at all (the reference path), checked to give the same
// finds. Also the time each kind's own code takes on every string, and each
// kind's triggers alone. Prints the best of ROUNDS for each (CPU time).
// Usage: quarrow-find-engines-bench FILE [ROUNDS]

#include "find/find_context.h"
#include "find/find_kinds.h"
#include "find/finder.h"
#include "find/text_batch.h"
#include "find/trigger_scan.h"
#include "strings/strings_scan.h"

#include <hs/hs.h>
#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quarrow;
using Clock = std::chrono::steady_clock;

// A batch closes only once it holds at least 256 KiB, so it can go over by up to one string's
// length. Each batch is flagged and searched as one unit.
constexpr std::size_t kBatchBytes = 256 * 1024;

// Gathers every string the strings scan reports into TextBatches, and counts the strings and their
// bytes for the MiB/s figures.
struct Gather final : StringSink {
    // Starts with one empty batch so that back() is valid on the first call to found().
    std::vector<TextBatch> batches{1};
    std::uint64_t strings = 0, bytes = 0;
    void found(const FoundString& s) override
    {
        if (batches.back().bytes() >= kBatchBytes)
            batches.emplace_back();
        batches.back().add(s.text);
        ++strings;
        bytes += s.text.size();
    }
};

// CPU seconds, which the other programs on a shared machine disturb less.
double bestOf(int rounds, const std::function<void()>& run)
{
    // Keeps the fastest round, the one least disturbed by other work. With a rounds value of 0 or
    // less, the result stays at 1e100.
    double best = 1e100;
    for (int i = 0; i < rounds; ++i) {
        const std::clock_t t0 = std::clock();
        run();
        best = std::min(best, static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC);
    }
    return best;
}

// Hyperscan with every trigger, runs of one class too, as patterns of one
// database.
class HyperscanAll {
public:
    // Each trigger gets its own id, which is its index in kindOf_, so a match id leads back to the
    // kind that owns the trigger. Kinds outside the set add no patterns.
    explicit HyperscanAll(KindSet kinds)
    {
        std::vector<std::string> patterns;
        std::vector<unsigned> flags, ids;
        for (const KindDefinition* definition : kindDefinitions()) {
            if (!kinds.has(definition->kind))
                continue;
            for (const Trigger& trigger : definition->triggers) {
                ids.push_back(static_cast<unsigned>(kindOf_.size()));
                kindOf_.push_back(definition->kind);
                patterns.emplace_back(trigger.pattern);
                flags.push_back(trigger.caseless ? HS_FLAG_CASELESS : 0);
            }
        }
        // The c_str pointers are taken only once patterns is complete, because growing the vector
        // can move the strings it holds.
        std::vector<const char*> expressions;
        for (const std::string& p : patterns)
            expressions.push_back(p.c_str());
        hs_compile_error_t* error = nullptr;
        // If any pattern fails to compile, or the scratch space cannot be allocated, the program
        // ends through abort.
        if (hs_compile_multi(expressions.data(), flags.data(), ids.data(), static_cast<unsigned>(expressions.size()),
                             HS_MODE_BLOCK, nullptr, &database_, &error) != HS_SUCCESS ||
            hs_alloc_scratch(database_, &scratch_) != HS_SUCCESS)
            std::abort();
    }
    ~HyperscanAll()
    {
        hs_free_scratch(scratch_);
        hs_free_database(database_);
    }
    // Scans the batch's joined text in one pass. For each match, it marks the string in which the
    // match ends with the trigger's kind.
    void flag(const TextBatch& texts, std::vector<KindSet>& flags)
    {
        flags.assign(texts.size(), KindSet());
        struct Pass {
            const TextBatch* texts;
            std::vector<KindSet>* flags;
            const std::vector<FindKind>* kindOf;
        } pass{&texts, &flags, &kindOf_};
        hs_scan(database_, texts.joined().data(), static_cast<unsigned>(texts.joined().size()), 0, scratch_,
                [](unsigned id, unsigned long long, unsigned long long to, unsigned, void* context) {
                    auto& p = *static_cast<Pass*>(context);
                    const auto& starts = p.texts->starts();
                    // to is the offset just past the match, so to - 1 is its last byte.
                    // upper_bound finds the first start after that byte, and the string before it
                    // holds the byte. For example, with starts {0, 5, 12} and to = 8, the last
                    // byte is 7, upper_bound lands on 12 (index 2), and string 1 gets the flag.
                    const auto run = static_cast<std::size_t>(
                        std::upper_bound(starts.begin(), starts.end(), static_cast<std::size_t>(to) - 1) -
                        starts.begin() - 1);
                    (*p.flags)[run].add((*p.kindOf)[id]);
                    // Returning 0 lets Hyperscan go on scanning, so every match of every trigger
                    // reaches the callback.
                    return 0;
                },
                &pass);
    }

private:
    hs_database_t* database_ = nullptr;
    hs_scratch_t* scratch_ = nullptr;
    std::vector<FindKind> kindOf_;
};

// RE2::Set over the same triggers, one string at a time.
class Re2Triggers {
public:
    // One RE2::Set holds all the triggers. Since the whole set shares one Options, a caseless
    // trigger gets an inline (?i) flag instead. A pattern RE2 refuses is reported on stderr, and
    // the build carries on.
    explicit Re2Triggers(KindSet kinds) : set_(options(), RE2::UNANCHORED)
    {
        for (const KindDefinition* definition : kindDefinitions()) {
            if (!kinds.has(definition->kind))
                continue;
            for (const Trigger& trigger : definition->triggers) {
                std::string error;
                const std::string pattern = (trigger.caseless ? "(?i)" : "") + std::string(trigger.pattern);
                if (set_.Add(pattern, &error) < 0)
                    std::fprintf(stderr, "RE2 refused %s: %s\n", pattern.c_str(), error.c_str());
                kindOf_.push_back(definition->kind);
            }
        }
        set_.Compile();
    }
    void flag(const TextBatch& texts, std::vector<KindSet>& flags)
    {
        flags.assign(texts.size(), KindSet());
        std::vector<int> hits;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // With the NULs around each text, which word-start and word-end
            // triggers read.
            const std::string_view withStart(texts.text(i).data() - 1, texts.text(i).size() + 2);
            // hits is reused from string to string so it keeps its allocation. Match fills it with
            // the ids of all matching patterns.
            hits.clear();
            if (set_.Match(withStart, &hits)) {
                for (int id : hits)
                    flags[i].add(kindOf_[static_cast<std::size_t>(id)]);
            }
        }
    }

private:
    // Latin-1 makes every byte one character, so arbitrary bytes are matched rather than read as
    // UTF-8. The memory budget is raised to 256 MiB for the whole set. log_errors is off because
    // refusals are already printed by the constructor.
    static RE2::Options options()
    {
        RE2::Options o;
        o.set_encoding(RE2::Options::EncodingLatin1);
        o.set_log_errors(false);
        o.set_max_mem(std::int64_t{256} << 20);
        return o;
    }
    RE2::Set set_;
    std::vector<FindKind> kindOf_;
};

// Runs each flagged kind's own finder on its string and adds up the finds. Strings with no flags
// are skipped, which is the whole gain of picking. out is cleared for each string.
std::uint64_t findWithFlags(const TextBatch& texts, const std::vector<KindSet>& flags, FindContext& context)
{
    std::vector<TextMatch> out;
    std::uint64_t finds = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (flags[i].empty())
            continue;
        out.clear();
        for (const KindDefinition* definition : kindDefinitions()) {
            if (flags[i].has(definition->kind))
                definition->find(texts.text(i), context, out);
        }
        finds += out.size();
    }
    return finds;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Gather gather;
    StringsOptions options{.minLength = 4, .single = true, .utf16le = true, .utf16be = true, .printable = true};
    // Gathered in a single round only, because a second round would append every string to the
    // batches again.
    const double stringsSeconds = bestOf(1, [&] { scanStrings(bytes, options, gather); });
    const double mib = static_cast<double>(bytes.size()) / (1 << 20);
    std::printf("%s: %.1f MiB, %llu strings, %.1f MiB of text (strings mode: %.3f s)\n", argv[1], mib,
                static_cast<unsigned long long>(gather.strings), static_cast<double>(gather.bytes) / (1 << 20),
                stringsSeconds);

    const KindSet all = KindSet::all();
    std::vector<KindSet> flags;
    std::uint64_t flagged = 0;
    // The MiB/s in these lines is of gathered text, not of the file.
    const auto report = [&](const char* name, double seconds, std::uint64_t picked, double compile) {
        std::printf("%-44s %8.3f s  %8.0f MiB/s of text  (%llu strings picked; compile %.3f s)\n", name, seconds,
                    static_cast<double>(gather.bytes) / (1 << 20) / seconds, static_cast<unsigned long long>(picked),
                    compile);
    };
    // Counts the strings in the latest batch's flags that have at least one kind set.
    const auto count = [&flags] {
        std::uint64_t n = 0;
        for (KindSet f : flags)
            n += f.empty() ? 0 : 1;
        return n;
    };
    // Compile time is measured on scanners built and thrown away. The scanner that is used below
    // is built once, outside the timing.
    const double compileAsFind = bestOf(rounds, [&] { TriggerScan scan(all); });
    TriggerScan asFind(all);
    const double pickAsFind = bestOf(rounds, [&] {
        // Reset at the start of each round, so after bestOf it holds one round's total across all
        // batches.
        flagged = 0;
        for (const TextBatch& b : gather.batches) {
            asFind.flag(b, b.size(), flags);
            flagged += count();
        }
    });
    report("pick: Hyperscan patterns + RunScan (--find)", pickAsFind, flagged, compileAsFind);
    const double compileHsAll = bestOf(rounds, [&] { HyperscanAll scan(all); });
    HyperscanAll hsAll(all);
    const double pickHsAll = bestOf(rounds, [&] {
        flagged = 0;
        for (const TextBatch& b : gather.batches) {
            hsAll.flag(b, flags);
            flagged += count();
        }
    });
    report("pick: Hyperscan, every trigger a pattern", pickHsAll, flagged, compileHsAll);
    const double compileRe2 = bestOf(rounds, [&] { Re2Triggers set(all); });
    Re2Triggers re2(all);
    std::uint64_t flaggedRe2 = 0;
    const double pickRe2 = bestOf(rounds, [&] {
        flaggedRe2 = 0;
        for (const TextBatch& b : gather.batches) {
            re2.flag(b, flags);
            flaggedRe2 += count();
        }
    });
    report("pick: RE2::Set, every trigger, string by string", pickRe2, flaggedRe2, compileRe2);

    // The whole finders.
    std::uint64_t findsRef = 0, findsVs = 0, findsRe2 = 0;
    FindContext context;
    // The reference flags every string with every kind, so every finder sees every string. The
    // other two runs call only the finders that their picking chose.
    const double whole[3] = {
        bestOf(rounds,
               [&] {
                   findsRef = 0;
                   for (const TextBatch& b : gather.batches)
                       findsRef += findWithFlags(b, std::vector<KindSet>(b.size(), all), context);
               }),
        bestOf(rounds,
               [&] {
                   findsVs = 0;
                   for (const TextBatch& b : gather.batches) {
                       asFind.flag(b, b.size(), flags);
                       findsVs += findWithFlags(b, flags, context);
                   }
               }),
        bestOf(rounds,
               [&] {
                   findsRe2 = 0;
                   for (const TextBatch& b : gather.batches) {
                       re2.flag(b, flags);
                       findsRe2 += findWithFlags(b, flags, context);
                   }
               }),
    };
    const char* names[3] = {"finders: reference (no picking)", "finders: Hyperscan picks", "finders: RE2::Set picks"};
    const std::uint64_t finds[3] = {findsRef, findsVs, findsRe2};
    // This MiB/s is of the whole file, unlike the picking lines above, which count text.
    for (int i = 0; i < 3; ++i)
        std::printf("%-34s %8.3f s  %8.0f MiB/s of file  (%llu finds)\n", names[i], whole[i], mib / whole[i],
                    static_cast<unsigned long long>(finds[i]));

    std::printf("\nper kind: its code on every string | its triggers alone in Hyperscan (and compiling them) | "
                "strings picked\n");
    for (const KindDefinition* definition : kindDefinitions()) {
        // A set with only this kind, so its own code and its own triggers are timed apart from
        // every other kind.
        KindSet one;
        one.add(definition->kind);
        std::uint64_t found = 0, picked = 0;
        const double code = bestOf(rounds, [&] {
            found = 0;
            for (const TextBatch& b : gather.batches)
                found += findWithFlags(b, std::vector<KindSet>(b.size(), one), context);
        });
        const double compile = bestOf(rounds, [&] { TriggerScan scan(one); });
        TriggerScan alone(one);
        const double pick = bestOf(rounds, [&] {
            picked = 0;
            for (const TextBatch& b : gather.batches) {
                alone.flag(b, b.size(), flags);
                for (KindSet f : flags)
                    picked += f.empty() ? 0 : 1;
            }
        });
        std::printf("  %-13s %8.3f s %8.3f s (%.3f s) %10llu picked %8llu finds\n",
                    std::string(definition->name).c_str(), code, pick, compile, static_cast<unsigned long long>(picked),
                    static_cast<unsigned long long>(found));
    }
    // Returns 0 only when both picking methods give the same number of finds as the reference.
    // Only the counts are compared, not the finds themselves.
    return findsRef == findsVs && findsRef == findsRe2 ? 0 : 1;
}

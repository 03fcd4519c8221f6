/*
 * Chooses once per process whether finds take the reference path or the Hyperscan trigger path,
 * and runs the chosen kinds over a TextBatch. A Finder starts compiling its TriggerScan on another
 * thread when it is built, and the first batch find() waits for it through triggers(); the
 * reference path never compiles one. find() flags the kinds to look for in each text, runs each
 * flagged kind's definition and appends the sorted finds. The single-text find and kindsIn run
 * through it and reuse its scratch vectors, so lookedFor() always reflects the latest call.
 */
#include "find/finder.h"

#include "find/find_kinds.h"
#include "find/trigger_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace quarrow {
namespace {

FindPath chooseFindPath()
{
    // A name that is unknown, or a path this machine cannot run, stops the process instead of
    // falling back to the other path.
    if (const char* forced = std::getenv("QUARROW_FIND_PATH"); forced && *forced) {
        for (FindPath path : {FindPath::Reference, FindPath::Hyperscan}) {
            if (std::string_view(forced) == findPathName(path) && findPathSupported(path))
                return path;
        }
        // A forced path this machine cannot run must not silently test another.
        std::fprintf(stderr, "QUARROW_FIND_PATH=%s is not a path this machine runs\n", forced);
        std::abort();
    }
    return findPathSupported(FindPath::Hyperscan) ? FindPath::Hyperscan : FindPath::Reference;
}

}  // namespace

const char* findPathName(FindPath path)
{
    return path == FindPath::Reference ? "reference" : "hyperscan";
}

bool findPathSupported(FindPath path)
{
    return path == FindPath::Reference || TriggerScan::supported();
}

FindPath defaultFindPath()
{
    // The environment is read on the first call only, and every later Finder gets the same path.
    static const FindPath chosen = chooseFindPath();
    return chosen;
}

Finder::Finder(KindSet kinds, FindPath path) : kinds_(kinds), path_(path)
{
    // Only the Hyperscan path needs a TriggerScan; the reference path leaves compiling_ empty and
    // never calls triggers().
    if (path_ != FindPath::Hyperscan)
        return;
    auto compile = [kinds] { return std::make_unique<TriggerScan>(kinds); };
    try {
        compiling_ = std::async(std::launch::async, compile);
    } catch (const std::system_error&) {
        // No thread to spare (memory short for its stack): compiled on this
        // one when first needed.
        compiling_ = std::async(std::launch::deferred, compile);
    }
}

TriggerScan& Finder::triggers()
{
    if (!triggers_) {
        // A future answers once: a compile that failed (memory ran out) is
        // reported the same way to whoever asks after.
        if (compileFailure_)
            std::rethrow_exception(compileFailure_);
        try {
            // May wait for the compiling thread, or run a deferred compile on this thread.
            triggers_ = compiling_.get();
        } catch (...) {
            compileFailure_ = std::current_exception();
            throw;
        }
    }
    return *triggers_;
}

Finder::~Finder() = default;

void Finder::find(const TextBatch& texts, std::vector<BatchMatch>& out, std::size_t count)
{
    // Clamping lets callers pass SIZE_MAX to mean the whole batch.
    count = std::min(count, texts.size());
    if (path_ == FindPath::Hyperscan)
        triggers().flag(texts, count, flags_);
    else
        flags_.assign(count, kinds_);
    for (std::size_t run = 0; run < count; ++run) {
        // A text with no flagged kind, or one that is dropped, is not read.
        if (flags_[run].empty() || texts.dropped(run))
            continue;
        matches_.clear();
        const std::string_view text = texts.text(run);
        for (const KindDefinition* definition : kindDefinitions()) {
            if (flags_[run].has(definition->kind))
                definition->find(text, context_, matches_);
        }
        // Stable, so finds of one kind at one position keep the order their definition gave them.
        // Different kinds at one position sort by FindKind value.
        std::stable_sort(matches_.begin(), matches_.end(), [](const TextMatch& a, const TextMatch& b) {
            return a.begin != b.begin ? a.begin < b.begin : a.kind < b.kind;
        });
        for (TextMatch& match : matches_)
            out.push_back({run, std::move(match)});
    }
}

std::vector<TextMatch> Finder::find(std::string_view text)
{
    batch_.clear();
    one_.clear();
    one_.add(text);
    // Runs through the batch path, so lookedFor() then holds this one text's kinds.
    find(one_, batch_);
    std::vector<TextMatch> matches;
    for (BatchMatch& m : batch_)
        matches.push_back(std::move(m.match));
    return matches;
}

void Finder::kindsIn(const TextBatch& texts, std::vector<KindSet>& out)
{
    // Every text gets a set, empty where nothing was found.
    out.assign(texts.size(), KindSet());
    batch_.clear();
    find(texts, batch_);
    for (const BatchMatch& m : batch_)
        out[m.run].add(m.match.kind);
}

}  // namespace quarrow

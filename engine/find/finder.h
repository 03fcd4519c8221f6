#pragma once
// The finders over many runs of text at once. Two paths give the same finds:
// the reference path lets every chosen kind look at every text; the fast
// path first runs all the kinds' triggers through Hyperscan in one pass
// and lets a kind look only at the texts where one of its triggers matched.
// The path is chosen once: the fast one where Hyperscan runs, unless
// QUARROW_FIND_PATH=reference (or =hyperscan) forces one.

#include "find/find_context.h"
#include "find/find_kind.h"
#include "find/text_batch.h"
#include "find/text_match.h"

#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quarrow {

class TriggerScan;

enum class FindPath { Reference, Hyperscan };

const char* findPathName(FindPath path);  // "reference", "hyperscan"
bool findPathSupported(FindPath path);
FindPath defaultFindPath();

// A find in texts[run].
struct BatchMatch {
    std::size_t run;
    TextMatch match;
};

class Finder {
public:
    explicit Finder(KindSet kinds, FindPath path = defaultFindPath());
    ~Finder();
    Finder(const Finder&) = delete;
    Finder& operator=(const Finder&) = delete;

    KindSet kinds() const { return kinds_; }
    FindPath path() const { return path_; }
    FindContext& context() { return context_; }

    // Appends the finds in the first `count` texts (all by default) that
    // are not dropped, ordered by text, then by position, then by kind.
    void find(const TextBatch& texts, std::vector<BatchMatch>& out, std::size_t count = SIZE_MAX);
    std::vector<TextMatch> find(std::string_view text);

    // The kinds each text of the last find() was looked at for.
    const std::vector<KindSet>& lookedFor() const { return flags_; }

    // out[i]: the kinds text i holds a find of.
    void kindsIn(const TextBatch& texts, std::vector<KindSet>& out);

private:
    TriggerScan& triggers();

    KindSet kinds_;
    FindPath path_;
    // Compiled on a thread of its own, while the scan finds the first strings.
    std::future<std::unique_ptr<TriggerScan>> compiling_;
    std::unique_ptr<TriggerScan> triggers_;
    std::exception_ptr compileFailure_;  // thrown again at each later ask
    FindContext context_;
    std::vector<KindSet> flags_;
    std::vector<TextMatch> matches_;
    std::vector<BatchMatch> batch_;
    TextBatch one_;
};

}  // namespace quarrow

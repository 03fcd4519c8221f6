/*
 * Gives every string in the store its main script and the kinds of finds it holds, then merges the
 * per-thread counts into one StringMarks. Strings are cut into parts of 8192, and each worker
 * thread owns a ThreadMarks with its own finder, batch and histogram. Threads therefore share only
 * the store, each writing its own strings' marks, and the merge runs after runInParts returns.
 * writeFoundCounts then writes the merged values as histogram records, checking for a cancel as it
 * goes.
 */
#include "core/string_marks.h"

#include "core/run_in_parts.h"
#include "find/find_histogram.h"
#include "find/find_records.h"
#include "find/finder.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

namespace quarrow::core {
namespace {

// Strings per part, and text the finders take at once.
constexpr std::size_t kPartStrings = std::size_t{1} << 13;
// A batch is handed to the finder once it reaches 64 KiB; the last batch of a part may be smaller.
constexpr std::size_t kBatchBytes = std::size_t{64} << 10;

// What one thread gathers over its parts.
struct ThreadMarks {
    std::unique_ptr<Finder> finder;
    TextBatch batch;
    std::vector<BatchMatch> matches;
    std::unique_ptr<FindHistogram> histogram;
    std::map<ScriptCode, std::uint64_t> scripts;
    // Per kind: how many of this thread's strings hold at least one find of it.
    std::array<std::uint64_t, kFindKindCount> kindStrings{};
};

void markBatch(StringStore& store, ThreadMarks& marks, std::size_t first)
{
    marks.matches.clear();
    marks.finder->find(marks.batch, marks.matches);
    // One bit per kind for each string in the batch. m.run is the string's position in the batch,
    // so store string first + run receives those bits.
    std::vector<std::uint32_t> kinds(marks.batch.size(), 0);
    for (const BatchMatch& m : marks.matches) {
        kinds[m.run] |= std::uint32_t{1} << static_cast<unsigned>(m.match.kind);
        marks.histogram->add(m.match.kind, m.match.value);
    }
    // Every string in the batch gets its kinds written, 0 when it holds no find.
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        store.setKinds(first + k, kinds[k]);
        const KindSet set = KindSet::fromBits(kinds[k]);
        // A string counts once per kind, however many finds of that kind it holds.
        for (std::size_t kind = 0; kind < kFindKindCount; ++kind)
            marks.kindStrings[kind] += set.has(static_cast<FindKind>(kind));
    }
    marks.batch.clear();
}

}  // namespace

std::optional<StringMarks> markStrings(StringStore& store, RunControl& control)
{
    const std::size_t count = store.count();
    const unsigned threads = partThreads();
    std::vector<ThreadMarks> perThread(threads);
    for (ThreadMarks& marks : perThread)
        marks.histogram = std::make_unique<FindHistogram>(FindHistogram::kDefaultBudget / threads);
    // Ceiling division: 20000 strings give 3 parts of 8192, 8192 and 3616.
    const std::size_t parts = (count + kPartStrings - 1) / kPartStrings;
    const bool done = runInParts(
        parts,
        [&](std::size_t p, unsigned thread) {
            ThreadMarks& marks = perThread[thread];
            // Built on a thread's first part only, so a thread that gets no part builds no finder.
            if (!marks.finder)
                marks.finder = std::make_unique<Finder>(KindSet::all());
            const std::size_t begin = p * kPartStrings, end = std::min(count, begin + kPartStrings);
            std::size_t first = begin;
            for (std::size_t i = begin; i < end; ++i) {
                // A script already set is kept; only strings without one are worked out.
                if (store.script(i) == kNoScript)
                    store.setScript(i, mainScript(store.at(i)));
                ++marks.scripts[store.script(i)];
                marks.batch.add(store.text(i));
                // first is the store index of the batch's first string, so after a flush it moves
                // just past i.
                if (marks.batch.bytes() >= kBatchBytes) {
                    markBatch(store, marks, first);
                    first = i + 1;
                }
            }
            // The rest is flushed here because this thread's next part may start at a far index,
            // and a batch must cover consecutive strings from first.
            if (!marks.batch.empty())
                markBatch(store, marks, first);
        },
        control);
    if (!done)
        return std::nullopt;

    StringMarks result;
    std::map<ScriptCode, std::uint64_t> scripts;
    for (const ThreadMarks& marks : perThread) {
        for (const auto& [script, strings] : marks.scripts)
            scripts[script] += strings;
        for (std::size_t kind = 0; kind < kFindKindCount; ++kind) {
            result.kindStrings[kind] += marks.kindStrings[kind];
            result.finds[kind] += marks.histogram->finds(static_cast<FindKind>(kind));
        }
    }
    for (const auto& [script, strings] : scripts)
        result.scripts.push_back({script, strings});
    // Scripts were merged in a std::map, so after this stable sort equal counts keep ascending
    // script order.
    std::stable_sort(result.scripts.begin(), result.scripts.end(),
                     [](const ScriptCount& a, const ScriptCount& b) { return a.strings > b.strings; });
    // Each thread counted only its own values, so values are summed across threads by text. Ties
    // sort in byte order, so the list does not depend on how parts fell to threads.
    for (std::size_t kind = 0; kind < kFindKindCount; ++kind) {
        std::unordered_map<std::string, std::uint64_t> merged;
        for (const ThreadMarks& marks : perThread) {
            for (const FindHistogram::Count& c : marks.histogram->counts(static_cast<FindKind>(kind)))
                merged[std::string(c.value)] += c.count;
        }
        std::vector<FoundValue>& values = result.values[kind];
        values.reserve(merged.size());
        for (auto& [value, finds] : merged)
            values.push_back({value, finds});
        std::sort(values.begin(), values.end(), [](const FoundValue& a, const FoundValue& b) {
            return a.count != b.count ? a.count > b.count : a.value < b.value;
        });
    }
    return result;
}

bool writeFoundCounts(const StringMarks& marks, RecordFormat format, BufferedWriter& out, RunControl& control)
{
    // The total is the number of records, used as progress's end.
    std::uint64_t total = 0;
    for (const std::vector<FoundValue>& values : marks.values)
        total += values.size();
    // Only CSV gets a header, written once before all kinds.
    if (format == RecordFormat::Csv)
        out.write(kHistogramCsvHeader);
    std::string record;
    std::uint64_t written = 0;
    for (std::size_t k = 0; k < kFindKindCount; ++k) {
        for (const FoundValue& value : marks.values[k]) {
            // Cancel and progress are checked once every 4096 records, the first record included.
            if (written % 4096 == 0) {
                if (control.cancelled())
                    return false;
                control.report(written, static_cast<std::int64_t>(written), total);
            }
            record.clear();
            if (format == RecordFormat::Json)
                appendHistogramJsonRecord(record, static_cast<FindKind>(k), value.count, value.value);
            else
                appendHistogramCsvRecord(record, static_cast<FindKind>(k), value.count, value.value);
            out.write(record);
            ++written;
        }
    }
    // A last report at the total, so progress ends full.
    control.report(total, static_cast<std::int64_t>(total), total);
    return true;
}

}  // namespace quarrow::core

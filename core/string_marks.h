#pragma once
// What the strings window tells about each string besides its text: its main
// script and the kinds of finds it holds (addresses, paths, keys...), worked
// out once after a run, off the window's thread, and counted for the
// window's script and kind filters and its Found view.

#include "core/background_run.h"
#include "find/find_kind.h"
#include "io/buffered_writer.h"
#include "strings/string_records.h"
#include "stores/string_store.h"
#include "text/scripts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarrow::core {

struct ScriptCount {
    ScriptCode script;
    std::uint64_t strings;
};

struct FoundValue {
    std::string value;
    std::uint64_t count;  // finds of it
};

struct StringMarks {
    // The scripts present, most strings first.
    std::vector<ScriptCount> scripts;
    // Per kind: the strings holding a find of it, the finds, and the
    // distinct values, most frequent first (equal counts in byte order).
    std::array<std::uint64_t, kFindKindCount> kindStrings{};
    std::array<std::uint64_t, kFindKindCount> finds{};
    std::array<std::vector<FoundValue>, kFindKindCount> values;
};

// Gives every string of the store its script and kinds (StringStore::
// setScript, setKinds) and counts them, in parts on every core. Nothing when
// cancelled: the strings marked so far keep their marks.
std::optional<StringMarks> markStrings(StringStore& store, RunControl& control);

// Writes every kind's distinct values with their counts as --histogram's
// records do, away from the window's thread; false when cancelled part way.
bool writeFoundCounts(const StringMarks& marks, RecordFormat format, BufferedWriter& out, RunControl& control);

}  // namespace quarrow::core

#pragma once
// The table of kinds: for each, its name, its one-line summary, the patterns
// that pick the strings worth its time, and the code that finds and checks
// it. One file per kind (kind_url.cpp, ...) holds its definition; this table
// lists them, and everything else (the command line, --find=help, the
// records, the engine's patterns) reads it.

#include "find/find_kind.h"
#include "find/text_match.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

struct FindContext;

// Appends the kind's finds in `text`, in order of position. Must take time
// linear in the text's length whatever it holds, and add what it looked at to
// context.work.
using FindFunction = void (*)(std::string_view text, FindContext& context, std::vector<TextMatch>& out);

// A run of at least `length` characters of one class.
struct CharRun {
    bool (*member)(char) = nullptr;
    unsigned length = 0;
};

// A pattern in the syntax Hyperscan and RE2 share (classes, counted
// repeats, alternation; no anchors, no back-references). Its one promise:
// every text in which the kind finds something holds a match of one of the
// kind's triggers. The fast path looks at a string for a kind only when one
// matched; the reference path looks at every string for every kind. Texts
// are scanned with a NUL before each (see TextBatch), so "[^A-Za-z0-9]x"
// also matches an x that begins a text.
//
// A trigger that is only a run of one class ("[A-Za-z0-9+/]{18}") also gives
// the run: the fast path looks for it with a plain loop instead, as such
// runs cover much of a program's text, where Hyperscan slows down.
//
// The other triggers are scanned in a few passes, one Hyperscan database
// each. Hyperscan takes far longer to compile the patterns of every kind in
// one database (some 60 ms of CPU, against about 20 ms for the passes
// below) and scans no faster for it; a pattern that slows the others down
// gets a pass of its own (measured with quarrow-find-engines-bench).
enum class TriggerPass : std::uint8_t {
    Marks,  // led by a fixed mark: "https?://", "HKEY_", "eyJ", "::"...
    Names,  // host names and paths: runs of name characters between marks
    Alone,
};

struct Trigger {
    std::string_view pattern;
    bool caseless = false;
    CharRun run = {};
    TriggerPass pass = TriggerPass::Marks;
};

struct KindDefinition {
    FindKind kind;
    std::string_view name;
    std::string_view summary;
    std::span<const Trigger> triggers;
    FindFunction find;
    // Bytes one of which every find of the kind holds (":." for URLs: a
    // scheme's colon or www's dot), so a text without any holds no find;
    // empty when no few bytes are that sure.
    std::string_view bytesInEveryFind = {};
};

// Every kind, in the order of FindKind.
std::span<const KindDefinition* const> kindDefinitions();
const KindDefinition& definitionOf(FindKind kind);
std::string_view kindName(FindKind kind);
std::optional<FindKind> kindNamed(std::string_view name);

// Reads "all" or names separated by commas ("url,email"); throws
// std::invalid_argument naming the first unknown one.
KindSet kindsNamed(std::string_view list);

// The bytes one of which every find of every kind in `kinds` holds: the
// kinds' bytesInEveryFind together, or empty when one kind has none.
std::string bytesInEveryFind(KindSet kinds);

}  // namespace quarrow

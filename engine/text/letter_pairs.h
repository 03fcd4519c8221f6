#pragma once
// How much a run's words look like the words of their script, by how often
// one letter follows another (letter_pairs.inc, counted over dictionaries).

#include "text/scripts.h"

#include <optional>
#include <string_view>

namespace quarrow {

struct PairScore {
    double perPair = 0;  // mean log-likelihood ratio against letters drawn at random, in nats
    std::size_t pairs = 0;
};

// The score of the words of `script` in the run (letters and marks, case
// folded, each with its start and end); nothing when the script has no table.
std::optional<PairScore> letterPairScore(std::u32string_view characters, ScriptCode script);

}  // namespace quarrow

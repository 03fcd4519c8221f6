#pragma once
// How often one letter follows another in the words of an alphabet
// (letter_pairs.inc, counted over dictionaries), for the text model.

#include "text/scripts.h"

namespace quarrow {

class LetterPairs {
public:
    // The table of a script; nullptr when it has none.
    static const LetterPairs* of(ScriptCode script);

    // The index of a letter or mark (any case); -1 for one the table lacks.
    int indexOf(char32_t c) const;
    // ln P(next | previous), in nats; kEdge stands for a word's start or end.
    double logP(int previous, int next) const;

    static constexpr int kEdge = -2;

    ScriptCode script;
    const char32_t* letters;  // in order, lower case
    int size;
    const std::int8_t* pairs;  // (size + 1) squared, the last row and column for a word's edge
};

}  // namespace quarrow

#pragma once
// Reading bytes of a single- or multi-byte charset as code points, with
// ICU's converters (glibc's iconv where ICU lacks a table).

#include "text/charsets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

struct UConverter;

namespace quarrow {

inline constexpr char32_t kNoCharacter = 0xffffffff;

// The code point of each byte of a single-byte charset; kNoCharacter where
// it maps none.
std::array<char32_t, 256> singleByteTable(const Charset& charset);

// One character at a time from a multi-byte charset. After an invalid
// sequence the caller resets the decoder and starts again one byte on.
class MultiByteDecoder {
public:
    explicit MultiByteDecoder(const Charset& charset);
    ~MultiByteDecoder();
    MultiByteDecoder(const MultiByteDecoder&) = delete;
    MultiByteDecoder& operator=(const MultiByteDecoder&) = delete;

    enum class Kind { Character, Invalid, NeedMore };
    struct Step {
        Kind kind;
        char32_t character;
        std::size_t length;  // bytes taken (for Invalid: at least 1)
    };

    // The character at p, of the `available` bytes there; atEnd: no more
    // bytes follow them (a cut sequence is then invalid, not NeedMore).
    Step next(const std::uint8_t* p, std::size_t available, bool atEnd);
    void reset();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// How many bytes a character takes in a multi-byte charset, found by writing
// it back with ICU's converter: text read from such a charset keeps only its
// code points, and a place in it is wanted only now and then.
class MultiByteLengths {
public:
    explicit MultiByteLengths(const Charset& charset);
    ~MultiByteLengths();
    MultiByteLengths(const MultiByteLengths&) = delete;
    MultiByteLengths& operator=(const MultiByteLengths&) = delete;

    // 0 when the charset cannot write the character.
    std::size_t lengthOf(char32_t character);

private:
    UConverter* converter_ = nullptr;
};

}  // namespace quarrow

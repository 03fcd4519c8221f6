/*
 * Wraps ICU converters for three uses: a 256-entry table for a single-byte charset, a
 * one-character-at-a-time decoder for a multi-byte charset, and a byte count found by writing one
 * character back. Every converter is opened through openConverter with a stop callback, so bad
 * input shows up as an error status instead of a substitute character. A single-byte charset that
 * ICU cannot open is read with iconv instead.
 */
#include "text/decoders.h"

#include "text/icu_library.h"

#include <iconv.h>

namespace quarrow {
namespace {

UConverter* openConverter(const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = icu::functions().open(name, &status);
    // A failed open can still hand back a converter; it is closed here, so only a successful open
    // returns one.
    if (U_FAILURE(status)) {
        if (converter)
            icu::functions().close(converter);
        return nullptr;
    }
    status = U_ZERO_ERROR;
    // The stop callback makes getNextUChar fail on an illegal or unmappable sequence instead of
    // yielding U+FFFD, and the callers read that failure as no character.
    icu::functions().setToUCallBack(converter, icu::functions().toUStop, nullptr, nullptr, nullptr, &status);
    return converter;
}

// Debian's ICU has no ISO-8859-16: glibc's iconv reads it.
std::array<char32_t, 256> singleByteTableByIconv(const Charset& charset)
{
    std::array<char32_t, 256> table;
    table.fill(kNoCharacter);
    // Converting to UTF-32LE means each byte that maps gives exactly four output bytes, which are
    // assembled little-endian below.
    const iconv_t cd = iconv_open("UTF-32LE", charset.converter);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return table;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        unsigned char out[8] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1, outLeft = sizeof out;
        // Clears the conversion state before each byte, so one byte's result cannot affect the
        // next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Keeps the result only when exactly one code point came out (4 of the 8 output bytes
        // used); a failed or empty conversion leaves kNoCharacter.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && outLeft == 4)
            table[static_cast<std::size_t>(b)] = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
    }
    iconv_close(cd);
    return table;
}

}  // namespace

std::array<char32_t, 256> singleByteTable(const Charset& charset)
{
    UConverter* converter = openConverter(charset.converter);
    if (!converter)
        return singleByteTableByIconv(charset);
    std::array<char32_t, 256> table;
    table.fill(kNoCharacter);
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const char* source = &byte;
        UErrorCode status = U_ZERO_ERROR;
        icu::functions().reset(converter);
        // Each byte is decoded alone after a reset and kept only when ICU succeeded and consumed
        // exactly that byte, so a byte that maps to nothing stays kNoCharacter.
        const UChar32 c = icu::functions().getNextUChar(converter, &source, &byte + 1, &status);
        if (U_SUCCESS(status) && source == &byte + 1)
            table[static_cast<std::size_t>(b)] = static_cast<char32_t>(c);
    }
    icu::functions().close(converter);
    return table;
}

struct MultiByteDecoder::State {
    UConverter* converter = nullptr;
};

MultiByteDecoder::MultiByteDecoder(const Charset& charset) : state_(std::make_unique<State>())
{
    state_->converter = openConverter(charset.converter);
}

MultiByteDecoder::~MultiByteDecoder()
{
    if (state_->converter)
        icu::functions().close(state_->converter);
}

void MultiByteDecoder::reset()
{
    if (state_->converter)
        icu::functions().reset(state_->converter);
}

MultiByteDecoder::Step MultiByteDecoder::next(const std::uint8_t* p, std::size_t available, bool atEnd)
{
    // With no converter, or with no bytes, each step is Invalid of one byte, so the caller still
    // moves forward.
    if (!state_->converter || available == 0)
        return {Kind::Invalid, 0, 1};
    const char* begin = reinterpret_cast<const char*>(p);
    const char* source = begin;
    UErrorCode status = U_ZERO_ERROR;
    const UChar32 c = icu::functions().getNextUChar(state_->converter, &source, begin + available, &status);
    const auto taken = static_cast<std::size_t>(source - begin);
    // A sequence cut off at the end of the buffer is NeedMore while more bytes can come; at the
    // true end it falls through to Invalid.
    if (status == U_TRUNCATED_CHAR_FOUND && !atEnd)
        return {Kind::NeedMore, 0, 0};
    if (U_FAILURE(status))
        return {Kind::Invalid, 0, taken == 0 ? 1 : taken};
    return {Kind::Character, static_cast<char32_t>(c), taken};
}

MultiByteLengths::MultiByteLengths(const Charset& charset) : converter_(openConverter(charset.converter))
{
    if (converter_) {
        UErrorCode status = U_ZERO_ERROR;
        icu::functions().setFromUCallBack(converter_, icu::functions().fromUStop, nullptr, nullptr, nullptr,
                                          &status);
    }
}

MultiByteLengths::~MultiByteLengths()
{
    if (converter_)
        icu::functions().close(converter_);
}

std::size_t MultiByteLengths::lengthOf(char32_t character)
{
    if (!converter_)
        return 0;
    UChar units[2];
    int32_t count = 0;
    // Turns a code point above the BMP into a UTF-16 pair for fromUChars: U+1F600 gives 0xF600
    // after subtracting 0x10000, so 0xd800 + 0x3d = 0xd83d and 0xdc00 + 0x200 = 0xde00.
    if (character >= 0x10000) {
        units[count++] = static_cast<UChar>(0xd800 + ((character - 0x10000) >> 10));
        units[count++] = static_cast<UChar>(0xdc00 + ((character - 0x10000) & 0x3ff));
    } else {
        units[count++] = static_cast<UChar>(character);
    }
    char bytes[16];
    UErrorCode status = U_ZERO_ERROR;
    // Reset so each character is written from the converter's initial state; with the stop
    // callback set in the constructor, a character the charset cannot write fails and gives 0.
    icu::functions().reset(converter_);
    const int32_t length = icu::functions().fromUChars(converter_, bytes, sizeof bytes, units, count, &status);
    return U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0;
}

}  // namespace quarrow

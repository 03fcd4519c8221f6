#include "find/charset_positions.h"

namespace quarrow {
namespace {

// The code point at text[at] and how many bytes it takes there; the text is
// valid UTF-8, made by the strings mode.
char32_t decodeAt(std::string_view text, std::size_t at, std::size_t& length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    if (at + length > text.size())
        length = text.size() - at;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3f);
    return c;
}

bool isIso2022Jp(const Charset& charset)
{
    return charset.name == "iso-2022-jp";
}

// ISO-2022-JP's text keeps no trace of its escapes: one (three bytes) is
// taken to stand wherever the text turns from ASCII to JIS or back, and
// before a run's first JIS character, as the strings mode starts such a run
// at its escape.
std::size_t iso2022JpEscapeBefore(char32_t character, char32_t before)
{
    return (character >= 0x80) != (before >= 0x80) ? 3 : 0;
}

}  // namespace

CharsetPositions::CharsetPositions() = default;
CharsetPositions::~CharsetPositions() = default;

void CharsetPositions::bind(std::uint8_t charset, std::string_view text)
{
    charset_ = &charsets()[charset];
    text_ = text;
    lastIndex_ = 0;
    lastDistance_ = 0;
    lastCharacter_ = 0;
}

unsigned CharsetPositions::unitBytes(std::uint8_t charset)
{
    return codeUnitBytes(charsets()[charset].kind);
}

bool CharsetPositions::sameAsText(std::uint8_t charset)
{
    return charsets()[charset].kind == CharsetKind::Utf8;
}

std::size_t CharsetPositions::lengthOf(char32_t character, char32_t before) const
{
    switch (charset_->kind) {
    case CharsetKind::Utf8:
        break;
    case CharsetKind::Utf16Le:
    case CharsetKind::Utf16Be:
        return character >= 0x10000 ? 4 : 2;
    case CharsetKind::Utf32Le:
    case CharsetKind::Utf32Be:
        return 4;
    case CharsetKind::SingleByte:
        return 1;
    case CharsetKind::MultiByte: {
        if (character < 0x80 && !isIso2022Jp(*charset_))
            return 1;
        if (isIso2022Jp(*charset_))
            return (character >= 0x80 ? 2 : 1) + iso2022JpEscapeBefore(character, before);
        const auto index = static_cast<std::size_t>(charsetIndex(*charset_));
        if (multiByte_.size() <= index)
            multiByte_.resize(index + 1);
        if (!multiByte_[index])
            multiByte_[index] = std::make_unique<MultiByteLengths>(*charset_);
        const std::size_t length = multiByte_[index]->lengthOf(character);
        // Big5's four pairs of a letter and a combining mark are one
        // two-byte sequence, whose mark the charset cannot write alone.
        return length != 0 ? length : (character == 0x304 || character == 0x30c) ? 0 : 2;
    }
    }
    return 1;
}

std::uint64_t CharsetPositions::distanceOf(std::size_t index) const
{
    if (charset_->kind == CharsetKind::Utf8)
        return index;
    if (index < lastIndex_) {
        lastIndex_ = 0;
        lastDistance_ = 0;
        lastCharacter_ = 0;
    }
    while (lastIndex_ < index && lastIndex_ < text_.size()) {
        std::size_t length = 0;
        const char32_t c = decodeAt(text_, lastIndex_, length);
        lastDistance_ += lengthOf(c, lastCharacter_);
        lastCharacter_ = c;
        lastIndex_ += length;
    }
    // A find starts after the escape that goes before its first character.
    if (charset_->kind == CharsetKind::MultiByte && isIso2022Jp(*charset_) && lastIndex_ < text_.size()) {
        std::size_t length = 0;
        return lastDistance_ + iso2022JpEscapeBefore(decodeAt(text_, lastIndex_, length), lastCharacter_);
    }
    return lastDistance_;
}

}  // namespace quarrow

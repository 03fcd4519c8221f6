/*
 * Defines the strings table's columns as one constant array of StringsColumn entries. Each entry
 * pairs a title and cell kind with function pointers that read a sort number, a text, words or a
 * has-value test for string i of the store. stringsColumns hands out the array, cellText turns one
 * cell into display text by the column's kind, and kindWords names a KindSet's bits. The array's
 * order must match StringsColumnIndex in the header.
 */
#include "core/strings_columns.h"

#include "find/find_kinds.h"
#include "text/charsets.h"

#include <array>

namespace quarrow::core {
namespace {

// The scan's own order at one offset: 8-bit, then little-, then big-endian.
std::uint64_t encodingRank(const StringStore& store, std::size_t i)
{
    // Charset runs last, in the order of the charsets' list.
    const StringEncoding encoding = store.encoding(i);
    return static_cast<std::uint64_t>(quarrow::encodingRank(encoding)) +
           (encoding == StringEncoding::Charset ? store.charset(i) : 0);
}

std::string_view encodingWord(const StringStore& store, std::size_t i)
{
    switch (store.encoding(i)) {
    case StringEncoding::Single:
        return "8-bit";
    case StringEncoding::Utf16Le:
        return "UTF-16LE";
    case StringEncoding::Utf16Be:
        return "UTF-16BE";
    case StringEncoding::Charset:
        return charsets()[store.charset(i)].name;
    // Any other encoding gets an empty cell.
    default:  // the window offers s, l, b and charsets only
        break;
    }
    return {};
}

std::string_view fileText(const StringStore& store, std::size_t i)
{
    const StringSource* source = store.sourceOf(i);
    // A string with no source gets an empty File cell.
    if (!source)
        return {};
    // A mapped source names the image's file holding this offset; otherwise the cell shows the
    // scanned file's path.
    if (source->places)
        return source->places->placeOf(store.offset(i)).path;
    return source->path;
}

std::uint64_t stateRank(const StringStore& store, std::size_t i)
{
    // Sorts by the FsState enum's value.
    return static_cast<std::uint64_t>(store.place(i).state);
}

std::string_view stateWord(const StringStore& store, std::size_t i)
{
    return fsStateName(store.place(i).state);
}

// Where a string lies inside its stream's output; the file's own have no such place.
std::uint64_t inflatedOffset(const StringStore& store, std::size_t i)
{
    // A string outside any stream reads 0 here, but the column's hasValue (inStream) leaves its
    // cell empty.
    return store.origin(i).value_or(Origin{}).decodedOffset;
}

bool inStream(const StringStore& store, std::size_t i)
{
    const std::optional<Origin> origin = store.origin(i);
    return origin && origin->inStream();
}

// "file" or the stream's format, as the records name it; sorts by name.
std::string_view containerName(const StringStore& store, std::size_t i)
{
    const std::optional<Origin> origin = store.origin(i);
    return origin ? origin->containerName() : std::string_view();
}

std::uint64_t containerRank(const StringStore& store, std::size_t i)
{
    // The first letters, big-endian, order the names as text does.
    std::uint64_t rank = 0;
    const std::string_view name = containerName(store, i);
    // For example, "gzip" gives 0x677A697000000000. Shorter names pad with zero bytes and sort
    // first, and names sharing their first eight letters tie.
    for (std::size_t k = 0; k < 8; ++k)
        rank = rank << 8 | (k < name.size() ? static_cast<unsigned char>(name[k]) : 0u);
    return rank;
}

// Fields after the title and kind are number, text, onlyWhenLookingInside, hasValue, words,
// onlyWithFiles and onlyWhenMapped. Text and File have no number; Kind has words instead of text
// and ranks by its raw bits.
const std::array kColumns{
    StringsColumn{"Offset", CellKind::Offset, [](const StringStore& s, std::size_t i) { return s.offset(i); }, nullptr},
    StringsColumn{"Encoding", CellKind::Name, encodingRank, encodingWord},
    StringsColumn{"Length", CellKind::Number,
                  [](const StringStore& s, std::size_t i) { return characterCount(s.at(i)); }, nullptr},
    StringsColumn{"Script", CellKind::Name,
                  [](const StringStore& s, std::size_t i) { return static_cast<std::uint64_t>(s.script(i) + 1); },
                  [](const StringStore& s, std::size_t i) { return scriptName(s.script(i)); }},
    StringsColumn{"Kind", CellKind::Name, [](const StringStore& s, std::size_t i) { return std::uint64_t{s.kinds(i)}; },
                  nullptr, false, nullptr,
                  [](const StringStore& s, std::size_t i) { return kindWords(s.kinds(i)); }},
    StringsColumn{"Inflated offset", CellKind::Offset, inflatedOffset, nullptr, true, inStream},
    StringsColumn{"Container", CellKind::Name, containerRank, containerName, true},
    StringsColumn{"Text", CellKind::Text, nullptr, [](const StringStore& s, std::size_t i) { return s.text(i); }},
    StringsColumn{"File", CellKind::Path, nullptr, fileText, false, nullptr, nullptr, true},
    StringsColumn{"State", CellKind::Name, stateRank, stateWord, false, nullptr, nullptr, false, true},
};

}  // namespace

// Bits are walked in kind order, so the names come out in that order, comma-separated; 0 gives an
// empty string.
std::string kindWords(std::uint32_t kinds)
{
    std::string words;
    const KindSet set = KindSet::fromBits(kinds);
    for (std::size_t k = 0; k < kFindKindCount; ++k) {
        if (!set.has(static_cast<FindKind>(k)))
            continue;
        if (!words.empty())
            words += ", ";
        words += kindName(static_cast<FindKind>(k));
    }
    return words;
}

std::span<const StringsColumn> stringsColumns()
{
    return kColumns;
}

std::string cellText(const StringsColumn& column, const StringStore& store, std::size_t i, OffsetRadix radix)
{
    // When a column's hasValue test says no, the cell is empty before its number or text is read.
    if (column.hasValue && !column.hasValue(store, i))
        return {};
    switch (column.kind) {
    case CellKind::Offset:
        return offsetText(column.number(store, i), radix);
    case CellKind::Number:
        return std::to_string(column.number(store, i));
    case CellKind::Name:
    case CellKind::Text:
        // Words win when the column has them, as Kind does; otherwise the text view is copied.
        return column.words ? column.words(store, i) : std::string(column.text(store, i));
    case CellKind::Path:
        // Path cells always come from text; for File that is fileText.
        return std::string(column.text(store, i));
    }
    // Reached only for a value outside CellKind's members.
    return {};
}

}  // namespace quarrow::core

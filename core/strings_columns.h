#pragma once
// The strings table's columns, in one list: the table shows them, the sort
// orders by them and the header names them from here. A new column is one
// entry: its title, its kind, and how to read its value from the store.
// A column that only a scan looking inside compressed data fills (where a
// string lies within its stream, the container) is marked so, and shown only
// after such a run.

#include "core/offset_text.h"
#include "stores/string_store.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quarrow::core {

// How a column's cells are written and how it sorts.
enum class CellKind {
    Offset,  // a number in the chosen radix; sorts as a number
    Number,  // a number in decimal; sorts as a number
    Name,    // a word standing for a small number (its rank); sorts by the rank
    Text,    // the string's bytes, shown as Latin-1 (charset runs: UTF-8); sorts byte by byte
    Path,    // a file's path, shown as UTF-8; sorts byte by byte
};

struct StringsColumn {
    std::string_view title;
    CellKind kind;
    // The number an Offset or Number cell shows, or a Name's rank; what
    // every column but a Text one sorts by.
    std::uint64_t (*number)(const StringStore& store, std::size_t i);
    // What a Name or Text cell shows; what a Text column sorts by.
    std::string_view (*text)(const StringStore& store, std::size_t i);
    bool onlyWhenLookingInside = false;
    // When given and false for a string, its cell is empty (a string of the
    // file's own bytes has no offset within a stream).
    bool (*hasValue)(const StringStore& store, std::size_t i) = nullptr;
    // What a Name cell shows when it is made of words rather than one
    // (the kinds a string holds); text is then null.
    std::string (*words)(const StringStore& store, std::size_t i) = nullptr;
    // Filled only for a run over several files or a mapped disk image
    // (the file), or a mapped one (the state), and shown only then.
    bool onlyWithFiles = false;
    bool onlyWhenMapped = false;
};

// Every column, left to right.
std::span<const StringsColumn> stringsColumns();

// Positions in stringsColumns().
enum StringsColumnIndex : std::size_t {
    kOffsetColumn,
    kEncodingColumn,
    kLengthColumn,
    kScriptColumn,
    kKindColumn,
    kInflatedOffsetColumn,
    kContainerColumn,
    kTextColumn,
    // The file holding a string: within a mapped disk image the image's
    // file (fs_path), else the file scanned when a run read several; and,
    // mapped, the state of its bytes (fs_state).
    kFileColumn,
    kStateColumn,
};

// The names of the kinds in KindSet's bits, in the kinds' order: "url, email".
std::string kindWords(std::uint32_t kinds);

// The text of string i's cell in `column`.
std::string cellText(const StringsColumn& column, const StringStore& store, std::size_t i, OffsetRadix radix);

}  // namespace quarrow::core

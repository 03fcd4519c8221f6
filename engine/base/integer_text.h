#pragma once
// Reads the whole numbers typed in the "characters per line" and
// "Max number of lines" boxes.
//
// Accepted: leading spaces, an optional "+" or "-", then either decimal
// digits within the signed 32-bit range, or a "$", "x", "X", "0x" or "0X"
// prefix and one to eight hex digits taken as the value's 32 bits.
// Nothing may follow the digits, not even a space.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarrow {

std::optional<std::int32_t> parseIntegerText(std::string_view text);

// As parseIntegerText, but throws Error("'<text>' is not a valid integer value").
std::int32_t readIntegerText(std::string_view text);

// A file offset as typed: decimal digits, or "0x", "0X" or "$" and one to
// sixteen hex digits, within 64 bits; spaces around it are ignored. Throws
// Error("'<text>' is not a valid integer value") for anything else.
std::uint64_t readOffsetText(std::string_view text);

}  // namespace quarrow

#pragma once
// How an offset is written: in decimal, octal or hex, each named by its base.
// quarrow-scan's -t and the strings window's offset column choose one.

namespace quarrow {

enum class OffsetRadix { Decimal = 10, Octal = 8, Hex = 16 };

}  // namespace quarrow

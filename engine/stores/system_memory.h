#pragma once

#include <cstdint>

namespace quarrow {

// Physical memory of the machine in bytes, or 0 when unknown.
std::uint64_t physicalMemoryBytes();

// How much the row store may allocate: most of physical memory, leaving room
// for the rest of the desktop so a huge scan fails cleanly instead of swapping.
std::uint64_t defaultRowStoreBudget();

}  // namespace quarrow

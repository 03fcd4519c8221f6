#pragma once
// Address space set aside up front and backed by memory as it fills, so a
// large array can grow in place: no copy, no doubling, and huge pages where
// the system offers them. The only platform calls of the growing stores.

#include <cstddef>

namespace quarrow::address_space {

// The granularity of commit(), in bytes.
std::size_t pageSize();

// Sets aside `bytes` of address space (no memory yet); nullptr when refused.
void* reserve(std::size_t bytes);

// Backs [at, at + bytes) of a reservation with readable, writable memory,
// taken from the system as it is first touched. False when refused.
bool commit(void* at, std::size_t bytes);

// Gives a whole reservation back, memory and address space.
void release(void* base, std::size_t bytes);

}  // namespace quarrow::address_space

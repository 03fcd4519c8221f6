/*
 * Reads physical memory size from sysconf and sets the row store's default budget at half of it.
 */
#include "stores/system_memory.h"

#include <unistd.h>

namespace quarrow {

std::uint64_t physicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::uint64_t defaultRowStoreBudget()
{
    const std::uint64_t physical = physicalMemoryBytes();
    // When the memory size is unknown, the budget is unbounded rather than 0, which would refuse
    // every row.
    if (physical == 0)
        return UINT64_MAX;
    return physical / 2;
}

}  // namespace quarrow

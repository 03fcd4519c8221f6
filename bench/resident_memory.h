#pragma once
// The process's resident memory, as the window benchmarks report it.

#include <cstdio>
#include <unistd.h>

namespace quarrow::bench {

// Resident memory in KiB, from /proc/self/statm in the system's page size.
inline long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace quarrow::bench

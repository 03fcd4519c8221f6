#include "base/heap_reuse.h"

#include <cstdlib>  // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quarrow {

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Setting either turns off glibc's own adjusting of both, so both are set:
    // blocks up to 32 MiB come from the heap, and up to 64 MiB of it stays.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace quarrow

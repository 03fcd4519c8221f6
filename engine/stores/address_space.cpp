#include "stores/address_space.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quarrow::address_space {

#if defined(_WIN32)

std::size_t pageSize()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

void* reserve(std::size_t bytes)
{
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

bool commit(void* at, std::size_t bytes)
{
    return VirtualAlloc(at, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void release(void* base, std::size_t /*bytes*/)
{
    VirtualFree(base, 0, MEM_RELEASE);
}

#else

std::size_t pageSize()
{
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

void* reserve(std::size_t bytes)
{
    void* at = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED)
        return nullptr;
#if defined(MADV_HUGEPAGE)
    // Millions of rows fill hundreds of megabytes; one fault per 2 MiB
    // instead of per 4 KiB is most of the window's scan time saved.
    ::madvise(at, bytes, MADV_HUGEPAGE);
#endif
    return at;
}

bool commit(void* at, std::size_t bytes)
{
    return ::mprotect(at, bytes, PROT_READ | PROT_WRITE) == 0;
}

void release(void* base, std::size_t bytes)
{
    ::munmap(base, bytes);
}

#endif

}  // namespace quarrow::address_space

/*
 * Names the scan paths and picks the one the engine runs. The QUARROW_SCAN_PATH environment
 * variable forces a path by its name; otherwise the widest path the processor supports wins,
 * AVX-512 before AVX2, then the portable one. The choice is made once and kept for the process.
 */
#include "base/cpu_path.h"

#include <cstdlib>
#include <cstdio>
#include <string_view>

namespace quarrow {

const char* scanPathName(ScanPath path)
{
    switch (path) {
    case ScanPath::Reference:
        return "reference";
    case ScanPath::Portable:
        return "portable";
    case ScanPath::Avx2:
        return "avx2";
    case ScanPath::Avx512:
        return "avx512";
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return "unknown";
}

bool scanPathSupported(ScanPath path)
{
    switch (path) {
    case ScanPath::Reference:
    case ScanPath::Portable:
        return true;
    // The instructions of QUARROW_AVX2_TARGET and QUARROW_AVX512_TARGET.
    case ScanPath::Avx2:
#if defined(__x86_64__) || defined(__i386__)
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
               __builtin_cpu_supports("popcnt");
#else
        return false;
#endif
    case ScanPath::Avx512:
#if defined(__x86_64__) || defined(__i386__)
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
               __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
               __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
#else
        return false;
#endif
    }
    return false;
}

namespace {

ScanPath chooseScanPath()
{
    // An empty value counts as unset and falls through to the automatic choice.
    if (const char* forced = std::getenv("QUARROW_SCAN_PATH"); forced && *forced) {
        for (ScanPath path : kScanPaths) {
            // The name must match exactly, so "AVX2" or an unsupported path ends in the abort
            // below.
            if (std::string_view(forced) == scanPathName(path) && scanPathSupported(path))
                return path;
        }
        // A forced path this machine cannot run must not silently test another.
        std::fprintf(stderr, "QUARROW_SCAN_PATH=%s is not a path this processor supports\n", forced);
        std::abort();
    }
    // Reference is never picked here; only the variable can force it.
    for (ScanPath path : {ScanPath::Avx512, ScanPath::Avx2}) {
        if (scanPathSupported(path))
            return path;
    }
    return ScanPath::Portable;
}

}  // namespace

ScanPath defaultScanPath()
{
    // Chosen on the first call only; later changes to the environment have no effect.
    static const ScanPath chosen = chooseScanPath();
    return chosen;
}

}  // namespace quarrow

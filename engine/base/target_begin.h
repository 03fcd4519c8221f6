// Opens a region of code built for one path's instructions (x86-64 only).
// The instructions come from function attributes rather than a global flag,
// so the rest of the program still runs on any x86-64 processor; loopFor()
// calls into the region only after a CPU check. Use it as
//
//     #define QUARROW_TARGET QUARROW_AVX2_TARGET
//     #include "base/target_begin.h"
//     ... the path's code, and the headers written to be compiled for it ...
//     #include "base/target_end.h"
//
// with the standard headers included before the region. No include guard:
// every region opens anew.

#include "base/cpu_path.h"

#if !defined(QUARROW_TARGET)
#error "define QUARROW_TARGET (QUARROW_AVX2_TARGET or QUARROW_AVX512_TARGET) before base/target_begin.h"
#endif

#define QUARROW_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define QUARROW_TARGET_PUSH(instructions) \
    QUARROW_PRAGMA(clang attribute push(__attribute__((target(instructions))), apply_to = function))
QUARROW_TARGET_PUSH(QUARROW_TARGET)
#else
#define QUARROW_TARGET_PUSH(instructions) QUARROW_PRAGMA(GCC target(instructions))
#pragma GCC push_options
QUARROW_TARGET_PUSH(QUARROW_TARGET)
#endif

#include <immintrin.h>

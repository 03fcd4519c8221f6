// Closes the region base/target_begin.h opened.

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#undef QUARROW_TARGET_PUSH
#undef QUARROW_PRAGMA
#undef QUARROW_TARGET

#include "rows/row_builder.h"

namespace quarrow::detail {

// The row scan's loop for each path, from the slowest.
constexpr PathLoop<FeedFunction> kFeeds[] = {
    {ScanPath::Reference, feedReference},
    {ScanPath::Portable, feedPortable},
#if defined(__x86_64__) || defined(__i386__)
    {ScanPath::Avx2, feedAvx2},
    {ScanPath::Avx512, feedAvx512},
#endif
};

FeedFunction feedFunctionFor(ScanPath path)
{
    return loopFor(path, kFeeds);
}

}  // namespace quarrow::detail

#include "rows/row_builder.h"
#include "rows/scan.h"

namespace quarrow {

namespace detail {

FeedFunction feedFunctionFor(ScanPath path)
{
    switch (path) {
    case ScanPath::Reference:
        return feedReference;
    case ScanPath::Portable:
        return feedPortable;
    case ScanPath::Avx2:
#if defined(__x86_64__) || defined(__i386__)
        if (scanPathSupported(ScanPath::Avx2))
            return feedAvx2;
#endif
        break;
    case ScanPath::Avx512:
#if defined(__x86_64__) || defined(__i386__)
        if (scanPathSupported(ScanPath::Avx512))
            return feedAvx512;
#endif
        break;
    }
    return feedPortable;
}

}  // namespace detail
}  // namespace quarrow

// The fast loops of every charset (--charset) find the runs the plain ones
// find, at every read size.
#include "checks/charset_agreement.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string fault = quarrow::fuzz::charsetDisagreement(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}

// The finders' fast path against the reference on the same bytes, as one
// text and as the strings a --find scan reads; and linear work.
#include "checks/find_agreement.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string fault = quarrow::fuzz::findDisagreement(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}

// Finding and decoding compressed streams in arbitrary bytes: the output
// does not depend on how the input is cut, and stays within its limits.
#include "checks/decode_agreement.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string fault = quarrow::fuzz::decodeDisagreement(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}

// The number boxes' reading never crashes and accepts exactly the texts the
// plain reference accepts, with the same value.
#include "checks/integer_agreement.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string fault = quarrow::fuzz::integerDisagreement(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}

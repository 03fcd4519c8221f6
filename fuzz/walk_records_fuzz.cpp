// The records the file-system walk's sandboxed child sends back, read by the
// parent: see checks/walk_records_agreement.h.
#include "checks/walk_records_agreement.h"

#include <cstdlib>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string fault = quarrow::fuzz::walkRecordsDisagreement(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}

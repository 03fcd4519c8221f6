#include "cli/held_strings.h"

#include <new>
#include <sys/mman.h>

namespace quarrow::cli {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void HeldStrings::allocate()
{
    // In huge pages where the system lends them on request: a few faults
    // for the whole block rather than one for each 4 KiB.
    const bool huge = budget_ >= kHugePage;
    const std::size_t size = huge ? (budget_ + kHugePage - 1) / kHugePage * kHugePage : budget_;
    void* block = huge ? std::aligned_alloc(kHugePage, size) : std::malloc(size);
    if (block == nullptr)
        throw std::bad_alloc();
    if (huge)
        ::madvise(block, size, MADV_HUGEPAGE);  // only a hint: fine if refused
    block_.reset(static_cast<char*>(block));
}

bool HeldStrings::hold(const FoundString& string)
{
    const std::size_t size = sizeof(Fields) + string.text.size();
    if (size > budget_ - used_)
        return false;
    if (!block_)
        allocate();
    const Fields fields{string.offset,          static_cast<std::uint32_t>(string.text.size()),
                        string.script,          string.encoding,
                        string.charset,         string.continues,
                        string.afterCutSequence};
    std::memcpy(block_.get() + used_, &fields, sizeof fields);
    if (!string.text.empty())
        std::memcpy(block_.get() + used_ + sizeof fields, string.text.data(), string.text.size());
    used_ += size;
    return true;
}

void HeldStrings::clear()
{
    block_.reset();
    used_ = 0;
}

}  // namespace quarrow::cli
